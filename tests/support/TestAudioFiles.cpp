// Audio files for tests, written with the audio-file library.
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

namespace sarnox::test {

// ASSERT_NE in a void function returns at once, so nothing is written when the open fails.
void writeAudioFile(const std::string& path, const std::vector<float>& interleaved, int channels, int formatCode,
                    int sampleRateHz) {
    SF_INFO info{};
    info.samplerate = sampleRateHz;
    info.channels = channels;
    info.format = formatCode;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    // Frames are samples ÷ channels; integer division drops any trailing partial frame.
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), frames), frames);
    sf_close(file);
}

float rampSample(long frame, int channel) {
    // Distinct per frame and channel, a whole number of 16-bit steps.
    return static_cast<float>(((frame * 7 + channel * 1000) % 30000) - 15000) / 32768.0f;
}

void writeRampFile(const std::string& path, long frames, int channels) {
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (long f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) samples[f * channels + c] = rampSample(f, c);
    }
    writeAudioFile(path, samples, channels, 0x010002);
}

std::vector<float> readAudioFile(const std::string& path, SF_INFO& info) {
    // info is cleared first, so a failed open leaves it all zero.
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path;
    if (!file) return {};
    // Sized frames × channels from the header that sf_open filled in.
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_read_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return samples;
}

}  // namespace sarnox::test
