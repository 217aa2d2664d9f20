// Running the block cycle offline, as fast as possible, and what it measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "OfflineSink.h"

namespace sarnox::bench {

/// What one offline run measured.
struct OfflineRunResult {
    double audioSeconds = 0.0;         ///< seconds of audio rendered
    double wallSeconds = 0.0;          ///< wall-clock time of the block loop
    double realTimeFactor = 0.0;       ///< audio seconds per wall second
    double nanosecondsPerModuleBlock = 0.0;  ///< wall time / (blocks × modules)
    std::size_t modules = 0;           ///< modules that process (the sink not counted)
    std::int64_t blocks = 0;           ///< blocks that ran
    std::int64_t skippedBlocks = 0;    ///< blocks the engine lock refused
    long peakMemoryKiB = 0;            ///< peak resident set size of the process
    double outputRms = 0.0;            ///< RMS of both sides over the run (sound came out)
    bool outputFinite = true;          ///< no NaN or infinite sample came out
};

/// Makes the sink the clock master of the device manager (an output row of its
/// own, claimed, acquired and started) and runs DeviceManager::runBlock with it
/// for the given seconds of audio at the DSP settings in force, as fast as it
/// can: tempo sources, the sink's pull through its links, the clock tick and
/// the time advance each block. Stops and releases the row afterwards.
/// moduleCount is what the time per module per block divides by. The device
/// manager must not have been initialised by anyone else. GUI thread; takes
/// the engine lock (between blocks only).
OfflineRunResult runOffline(OfflineSink& sink, std::size_t moduleCount, double audioSeconds);

/// Writes what the sink kept (OfflineSink::keepFrames) to a stereo WAV file of
/// 32-bit float samples at the DSP settings' rate: to a temporary name beside
/// it, renamed when complete. False with the reason when it cannot be written.
/// GUI thread, after the run; takes no lock.
bool writeKeptOutput(const OfflineSink& sink, const std::string& path, std::string& problem);

/// The result as the lines the benchmark prints.
std::string describe(const OfflineRunResult& result, const std::string& title);

}  // namespace sarnox::bench
