// The interface of everything the processing clock calls once per block.
#pragma once

#include <cstdint>

namespace sarnox {

/// Receives the processing clock: one tick per block, and the start and stop of processing.
/// Modules without outputs (monitors, sinks) pull their inputs in their tick.
class ClockListener {
public:
    virtual ~ClockListener() = default;

    /// One block has been pulled; timeSamples is that block's 64-bit sample time.
    /// Processing thread only; does not allocate.
    virtual void tick(std::int64_t timeSamples) = 0;

    /// Processing has stopped at this sample time; does nothing by default.
    /// GUI thread; caller holds the engine lock.
    virtual void stop(std::int64_t timeSamples) {}

    /// Processing starts at this sample time; does nothing by default.
    /// GUI thread; caller holds the engine lock.
    virtual void start(std::int64_t timeSamples) {}
};

}  // namespace sarnox
