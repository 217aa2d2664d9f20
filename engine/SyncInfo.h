// The tempo and transport block a tempo source publishes once per block.
#pragma once

#include <cstdint>

namespace sarnox {

/// Tempo and transport of one tempo source for the current block.
///
/// The fields up to and including flags have the order and widths of the
/// classic plug-in time-information record; the plug-in host copies them field
/// by field. A new block is all zeros; each source fills its own.
struct SyncInfo {
    double samplePos = 0.0;      ///< transport position in samples
    double sampleRate = 0.0;
    double nanoSeconds = 0.0;    ///< system time in nanoseconds
    double ppqPos = 0.0;         ///< position in quarter notes
    double tempo = 0.0;          ///< beats per minute
    double barStartPos = 0.0;    ///< last bar start, in quarter notes
    double cycleStartPos = 0.0;  ///< loop start, in quarter notes
    double cycleEndPos = 0.0;    ///< loop end, in quarter notes
    std::int32_t timeSigNumerator = 0;
    std::int32_t timeSigDenominator = 0;
    std::int32_t smpteOffset = 0;
    std::int32_t smpteFrameRate = 0;
    std::int32_t samplesToNextClock = 0;
    std::int32_t flags = 0;  ///< the plug-in flag word; sources leave it 0
    /// Sample offset in the current block at which the next bar starts.
    std::int32_t samplesToNextBar = 0;
    /// Source-specific; nothing in the engine reads it.
    std::int32_t sourcePosition = 0;
    bool playing = false;
    bool cycleActive = false;
    bool transportChanged = false;
};

}  // namespace sarnox
