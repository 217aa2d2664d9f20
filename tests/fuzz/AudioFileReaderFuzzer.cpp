// libFuzzer target: audio files from arbitrary bytes, opened for streaming and loaded whole into memory.
//
// The bytes go to a file, which is opened as the streaming reader opens it
// (header, a read of every sample) and loaded as the media pool loads it;
// every loaded sample, guard frame and marker is then read, so a sample left
// uninitialised or an array too short shows under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "io/audiofile/AudioFile.h"
#include "io/audiofile/AudioFileException.h"
#include "io/audiofile/QvAudioFile.h"
#include "platform/UserNotifier.h"
#include "SilentNotifier.h"

namespace {

using namespace sarnox;

/// The streaming reader's view of a file, reading straight through the library.
class ReadingFile : public AudioFile {
public:
    explicit ReadingFile(const std::string& path) : AudioFile(path, 4096) {}
    SampleBuffer* getBuffer(int) override { return nullptr; }
    void write(const float*, int) override {}
    void seek(int sampleOffset) override { seekFrame(sampleOffset / fileInfo().channels); }
    std::int64_t read(float* samples, std::int64_t count) { return readSamples(samples, count); }
};

/// Keeps the sums of what was read from being optimised away.
volatile float sink;

std::string inputPath;

/// Largest channel data a fuzz input may have loaded; headers asking for more are refused.
constexpr std::uint64_t loadByteLimit = 64u << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The header reports would drown the fuzzer's own output. The library's
    // error lines go to standard error: run with -close_fd_mask=2 to hide them.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    char folderTemplate[] = "/tmp/gizmol-audio-fuzz-XXXXXX";
    if (!::mkdtemp(folderTemplate)) std::abort();
    inputPath = std::string(folderTemplate) + "/input";
    static SilentNotifier notifier;
    UserNotifier::install(&notifier);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(inputPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    float sum = 0.0f;

    try {
        ReadingFile streamed(inputPath);
        streamed.OpenHeader();
        std::vector<float> block(static_cast<size_t>(streamed.getBufferSize()));
        streamed.seek(0);
        // A bounded number of blocks: a header may promise far more than the file holds.
        for (int i = 0; i < 64; ++i) {
            const std::int64_t got = streamed.read(block.data(), static_cast<std::int64_t>(block.size()));
            if (got <= 0) break;
            for (std::int64_t s = 0; s < got; ++s) sum += block[static_cast<size_t>(s)];
        }
    } catch (const AudioFileException&) {
    }

    QvAudioFile file(inputPath);
    file.setLoadByteLimit(loadByteLimit);
    if (file.OpenHeader() && file.load() == 0) {
        const std::int64_t frames = file.frameCount() + QvAudioFile::guardFrames;
        for (int c = 0; c < file.channelCount(); ++c) {
            const float* samples = file.channelData(c);
            if (!samples) std::abort();
            for (std::int64_t f = 0; f < frames; ++f) sum += samples[f];
        }
        for (int marker : file.getMarkers()) {
            if (marker < 0 || marker >= file.frameCount()) std::abort();
        }
    }
    sink = sum;
    return 0;
}
