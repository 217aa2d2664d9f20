// Audio files for tests, written with the audio-file library.
#pragma once

#include <string>
#include <vector>

struct SF_INFO;

namespace sarnox::test {

/// Writes interleaved samples (frames × channels) to a file of the library's
/// format code (WAV with 32-bit float samples unless told). Fails the test
/// when the file cannot be written.
void writeAudioFile(const std::string& path, const std::vector<float>& interleaved, int channels,
                    int formatCode = 0x010006, int sampleRateHz = 44100);

/// Writes a 16-bit WAV file of the frames and channels whose sample at frame
/// f and channel c is rampSample(f, c); rampSample(f, c) == value read back
/// within 16-bit precision.
void writeRampFile(const std::string& path, long frames, int channels = 1);
float rampSample(long frame, int channel);

/// The interleaved samples of an audio file, its format in info. Fails the
/// test, answering no samples, when the file cannot be read.
std::vector<float> readAudioFile(const std::string& path, SF_INFO& info);

}  // namespace sarnox::test
