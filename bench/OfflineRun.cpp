// Running the block cycle offline through the device manager with the offline sink as clock master.
#include "OfflineRun.h"

#include <sndfile.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/AudioDeviceSource.h"
#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"

namespace sarnox::bench {

namespace {

/// The audio table of an offline run: one stereo output row and nothing else.
class OfflineDeviceSource : public AudioDeviceSource {
public:
    // A single fixed device: deviceInfo ignores its index and always reports two output channels
    // at the current DSP rate.
    std::string versionText() override { return "Gizmol offline benchmark"; }
    void initialize() override {}
    void terminate() override {}
    int deviceCount() override { return 1; }
    std::optional<AudioDeviceInfo> deviceInfo(int) override {
        AudioDeviceInfo info;
        info.name = "Offline sink";
        info.hostApiName = "Offline";
        info.maxOutputChannels = 2;
        info.defaultSampleRateHz = StaticDSP::sampleRate;
        return info;
    }
    std::string errorText(int) override { return "no error"; }
};

// usage is zero-initialised and getrusage's result is not checked, so a failed call reports 0.
long peakResidentKiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace

// The call order matters. The source is set before init, the clock is claimed before the sink is
// acquired, and a failed start releases the row. After the loop, the row is stopped and then
// released.
OfflineRunResult runOffline(OfflineSink& sink, std::size_t moduleCount, double audioSeconds) {
    DeviceManager& devices = DeviceManager::instance();
    devices.setAudioDeviceSource(std::make_unique<OfflineDeviceSource>());
    devices.init();
    const int row = 0;
    OfflineRunResult result;
    result.modules = moduleCount;
    // When the clock cannot be claimed, only modules is filled and blocks stays 0, so loadAndRun
    // reports that no usable sound came out.
    if (!devices.claimAudioClock(row)) return result;
    devices.audioDeviceAcquired(row, sink);
    if (!devices.start()) {
        devices.audioDeviceReleased(row);
        return result;
    }

    const std::int64_t blockSize = StaticDSP::bufferSize;
    // Rounds up so at least the requested audio is rendered. For example, 60 s at 44100 Hz and 256
    // samples gives 10336 blocks.
    const auto totalBlocks = static_cast<std::int64_t>(std::ceil(audioSeconds * StaticDSP::sampleRate / blockSize));
    // The counter is read before and after the loop, so only blocks skipped during this run are
    // counted.
    const std::uint64_t skippedBefore = EngineLock::instance().skippedBlocks();
    const auto start = std::chrono::steady_clock::now();
    std::int64_t ran = 0;
    for (std::int64_t b = 0; b < totalBlocks; ++b) {
        // Only blocks that ran are counted, but every call, including skipped ones, falls inside
        // the timed span.
        if (devices.runBlock(sink) == BlockResult::Ran) ++ran;
    }
    const auto end = std::chrono::steady_clock::now();

    devices.stop();
    devices.audioDeviceReleased(row);

    result.blocks = ran;
    result.skippedBlocks = static_cast<std::int64_t>(EngineLock::instance().skippedBlocks() - skippedBefore);
    // Based on the blocks that ran, not the seconds asked for. For example, 10336 × 256 / 44100 ≈
    // 60.0004 s.
    result.audioSeconds = static_cast<double>(ran * blockSize) / StaticDSP::sampleRate;
    result.wallSeconds = std::chrono::duration<double>(end - start).count();
    result.realTimeFactor = result.wallSeconds > 0.0 ? result.audioSeconds / result.wallSeconds : 0.0;
    const double moduleBlocks = static_cast<double>(ran) * static_cast<double>(moduleCount);
    result.nanosecondsPerModuleBlock = moduleBlocks > 0.0 ? result.wallSeconds * 1e9 / moduleBlocks : 0.0;
    result.peakMemoryKiB = peakResidentKiB();
    // Two sides per frame, matching the sink's energy, which sums the squares of both sides.
    const double samples = static_cast<double>(ran * blockSize) * 2.0;
    result.outputRms = samples > 0.0 ? std::sqrt(sink.energy() / samples) : 0.0;
    result.outputFinite = sink.allFinite();
    return result;
}

// Writes to path + ".part" and renames it only after a complete write and close. On any failure
// the temporary file is removed, so no partial file is left under either name.
bool writeKeptOutput(const OfflineSink& sink, const std::string& path, std::string& problem) {
    const std::vector<float>& samples = sink.keptSamples();
    const std::string temporary = path + ".part";
    SF_INFO info{};
    info.samplerate = StaticDSP::sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!file) {
        problem = "cannot write " + temporary + ": " + sf_strerror(nullptr);
        return false;
    }
    // The kept samples are interleaved, so there are two per frame.
    const auto frames = static_cast<sf_count_t>(samples.size() / 2);
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    if (!written) problem = "cannot write " + temporary + ": " + sf_strerror(file);
    // A failed close replaces the reason only if the write itself succeeded, so the first cause is
    // the one reported.
    if (sf_close(file) != 0 && written) problem = "cannot complete " + temporary;
    if (!problem.empty()) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = "cannot rename " + temporary + " to " + path + ": " + std::generic_category().message(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string describe(const OfflineRunResult& result, const std::string& title) {
    char numbers[1024];
    // snprintf truncates silently if the lines ever exceed 1024 bytes. Memory is printed in MiB as
    // KiB / 1024.
    std::snprintf(numbers, sizeof numbers,
                  "  modules               %zu\n"
                  "  audio rendered        %.3f s (%lld blocks, %lld skipped)\n"
                  "  wall time             %.3f s\n"
                  "  real-time factor      %.1f\n"
                  "  per module per block  %.1f ns\n"
                  "  peak memory           %.1f MiB\n"
                  "  output RMS            %.4f%s\n",
                  result.modules, result.audioSeconds, static_cast<long long>(result.blocks),
                  static_cast<long long>(result.skippedBlocks), result.wallSeconds, result.realTimeFactor,
                  result.nanosecondsPerModuleBlock, static_cast<double>(result.peakMemoryKiB) / 1024.0,
                  result.outputRms, result.outputFinite ? "" : " (NaN or infinite samples came out)");
    return title + "\n" + numbers;
}

}  // namespace sarnox::bench
