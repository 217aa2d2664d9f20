// Sample widths of the audio-file library's format codes, and the WAV formats the program writes.
#include "io/audiofile/SampleFormat.h"

namespace sarnox {

int bitsPerSample(int formatCode) {
    switch (formatCode & formatcode::subtypeMask) {
        case 0x0001:  // signed 8-bit PCM
        case 0x0005:  // unsigned 8-bit PCM
        case 0x0010:  // mu-law
        case 0x0011:  // A-law
            return 8;
        case 0x0002: return 16;
        case 0x0003: return 24;
        case 0x0004:  // 32-bit PCM
        case 0x0006:  // 32-bit float
            return 32;
        case 0x0007: return 64;
        default: return 0;
    }
}

int wavFormatForBits(int bits) {
    switch (bits) {
        case 24: return formatcode::wav | formatcode::pcm24;
        case 32: return formatcode::wav | formatcode::float32;
        default: return formatcode::wav | formatcode::pcm16;
    }
}

}  // namespace sarnox
