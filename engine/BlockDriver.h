// What the clock master supplies to one block of the block cycle.
#pragma once

#include <cstdint>

namespace sarnox {

/// The clock master's side of one block (the system timer, an audio device's
/// stream callback): DeviceManager::runBlock calls one of the two per block.
class BlockDriver {
public:
    virtual ~BlockDriver() = default;

    /// Pulls the device's outputs through the graph for the block at timeSamples
    /// (the system timer pulls nothing). Processing thread only; does not allocate.
    virtual void pullOutputs(std::int64_t timeSamples) = 0;

    /// Zeroes the device's outputs for a block that does not run.
    /// Processing thread only; does not allocate.
    virtual void silenceOutputs() = 0;
};

/// What became of one block.
enum class BlockResult {
    Ran,             ///< the block cycle ran and the sample time advanced
    SkippedLocked,   ///< another thread held the engine lock: silence, counted as skipped
    SkippedStopped,  ///< processing is not running: silence, nothing advanced
};

}  // namespace sarnox
