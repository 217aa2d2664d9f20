// Sample widths of the audio-file library's format codes, and the WAV formats the program writes.
#pragma once

namespace sarnox {

/// Format codes of the audio-file library that the program writes or masks with.
namespace formatcode {
constexpr int wav = 0x010000;
constexpr int pcm16 = 0x0002;
constexpr int pcm24 = 0x0003;
constexpr int float32 = 0x0006;
constexpr int subtypeMask = 0x0000FFFF;
constexpr int majorMask = 0x0FFF0000;
}  // namespace formatcode

/// Bits per sample of a format code, from its subtype (low 16 bits): 8 for
/// 8-bit PCM (signed or unsigned), mu-law and A-law; 16, 24, 32 for PCM of
/// that width; 32 for float, 64 for double; 0 for any other subtype.
/// Any thread; lock-free.
int bitsPerSample(int formatCode);

/// The WAV format code written for a bit depth: 24 -> 24-bit PCM, 32 ->
/// 32-bit float, anything else -> 16-bit PCM. Any thread; lock-free.
int wavFormatForBits(int bits);

}  // namespace sarnox
