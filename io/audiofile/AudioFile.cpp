// An audio file opened through the audio-file library for streaming: reading ahead or recording.
#include "io/audiofile/AudioFile.h"

#include <cstdio>

#include "io/audiofile/AudioFileException.h"
#include "io/audiofile/SampleFormat.h"
#include "platform/Log.h"

namespace sarnox {

AudioFile::AudioFile(const std::string& path, int sampleRate, int bits, int channels, int bufferSize)
    : path_(path), bufferSize_(bufferSize), forReading_(false) {
    // Zeroing SF_INFO first leaves only rate, channels and format set, which is all the library
    // takes for writing.
    info_ = SF_INFO{};
    info_.samplerate = sampleRate;
    info_.channels = channels;
    info_.format = wavFormatForBits(bits);
    // The written file's handle lives in writer_ and handle_ stays null, so readSamples and
    // seekFrame answer 0 on this object.
    if (!writer_.open(path_, info_)) throw AudioFileException("Can not open file for writing : " + path_);
    // With normalised floats set, samples from -1 to 1 map to integer full scale; a 32-bit float
    // file takes the floats as they are.
    if (bits != 32) sf_command(writer_.handle(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
}

AudioFile::AudioFile(const std::string& path, int bufferFrames)
    : path_(path), bufferSize_(bufferFrames), forReading_(true) {}

AudioFile::~AudioFile() { closeHandle(); }

void AudioFile::closeHandle() {
    if (handle_) sf_close(handle_);
    // Nulling the handle makes a later call, such as the destructor after an early closeHandle,
    // skip sf_close.
    handle_ = nullptr;
    writer_.commit();
}

void AudioFile::OpenHeader() {
    // Opening again releases the earlier handle first.
    if (handle_) {
        sf_close(handle_);
        handle_ = nullptr;
    }
    SoundFileRefusal refusal = SoundFileRefusal::None;
    handle_ = openSoundFileForReading(path_, info_, refusal);
    // Missing is tested before the null handle, so an absent file gets its own message instead of
    // the header failure.
    if (refusal == SoundFileRefusal::Missing) throw AudioFileException("File not found : " + path_);
    if (!handle_) {
        // Flushing stdout first keeps earlier output ahead of the message sf_perror prints.
        std::fflush(stdout);
        const int error = sf_perror(nullptr);
        logLine("QvAudioFile::OpenHeader() sf_open_read *" + path_ + "* failed with error : " + std::to_string(error));
        throw AudioFileException("Can not open file header : " + path_);
    }
    // Frames become interleaved samples: 4096 frames of a stereo file give 8192.
    bufferSize_ *= info_.channels;
    // Only 4-byte samples are read unnormalised; other widths read as floats from -1 to 1.
    if (bitsPerSample(info_.format) / 8 != 4) sf_command(handle_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

    logLine("File opened : " + path_);
    logLine("Sample Rate : " + std::to_string(info_.samplerate));
    logLine("Samples     : " + std::to_string(static_cast<long long>(info_.frames)));
    logLine("Channels    : " + std::to_string(info_.channels));
    logLine("Bit Width   : " + std::to_string(bitWidth()));
    logLine("Format      : " + std::to_string(info_.format));
    logLine("Sections    : " + std::to_string(info_.sections));
    logLine(std::string("Seekable    : ") + (info_.seekable ? "TRUE" : "FALSE"));
}

int AudioFile::bitWidth() const { return bitsPerSample(info_.format); }

std::int64_t AudioFile::readSamples(float* samples, std::int64_t count) {
    if (!handle_ || count <= 0) return 0;
    return sf_read_float(handle_, samples, count);
}

std::int64_t AudioFile::writeSamples(const float* samples, std::int64_t count) {
    if (!writer_.handle() || count <= 0) return 0;
    return sf_write_float(writer_.handle(), samples, count);
}

bool AudioFile::seekFrame(std::int64_t frame) {
    if (!handle_) return false;
    // sf_seek answers -1 on failure, so any offset from zero up counts as success.
    return sf_seek(handle_, frame, SEEK_SET) >= 0;
}

}  // namespace sarnox
