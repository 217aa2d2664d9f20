// ChannelCounts, the eight channel counts of a module.
#pragma once

#include <cstdint>

namespace sarnox {

/// The eight channel counts of a module, set by its class before init().
struct ChannelCounts {
    std::uint32_t sampleIn = 0;
    std::uint32_t sampleOut = 0;
    std::uint32_t midiIn = 0;
    std::uint32_t midiOut = 0;
    std::uint32_t magnitudeIn = 0;
    std::uint32_t magnitudeOut = 0;
    std::uint32_t frequencyIn = 0;
    std::uint32_t frequencyOut = 0;

    /// The counts given in the order layouts keep them: sample in, sample out,
    /// MIDI in, MIDI out, frequency in, frequency out, magnitude in, magnitude
    /// out. Any thread; lock-free.
    static constexpr ChannelCounts inLayoutOrder(std::uint32_t sampleIn, std::uint32_t sampleOut,
                                                 std::uint32_t midiIn, std::uint32_t midiOut,
                                                 std::uint32_t frequencyIn, std::uint32_t frequencyOut,
                                                 std::uint32_t magnitudeIn, std::uint32_t magnitudeOut) {
        ChannelCounts counts;
        counts.sampleIn = sampleIn;
        counts.sampleOut = sampleOut;
        counts.midiIn = midiIn;
        counts.midiOut = midiOut;
        counts.frequencyIn = frequencyIn;
        counts.frequencyOut = frequencyOut;
        counts.magnitudeIn = magnitudeIn;
        counts.magnitudeOut = magnitudeOut;
        return counts;
    }
};

}  // namespace sarnox
