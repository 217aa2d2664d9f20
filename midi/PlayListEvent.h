// One entry of the step sequencer's playlist: a pattern per channel, a tempo and a step count.
#pragma once

#include <array>
#include <cstdint>

namespace sarnox {

/// One playlist event, 72 bytes as in memory and in layouts: the pattern of
/// each of the 16 channels (0-based, channel 1 first; 64 is the silent
/// pattern), the tempo in beats per minute and the number of steps.
struct PlayListEvent {
    /// The pattern index that plays nothing.
    static constexpr std::int32_t silentPattern = 64;

    std::array<std::int32_t, 16> patterns{};
    float bpm = 120.0f;
    std::int32_t steps = 32;

    /// An event with the silent pattern on every channel. Any thread; lock-free.
    static PlayListEvent silent(float bpm, std::int32_t steps) {
        PlayListEvent event;
        event.patterns.fill(silentPattern);
        event.bpm = bpm;
        event.steps = steps;
        return event;
    }
};

static_assert(sizeof(PlayListEvent) == 72, "PlayListEvent is a 72-byte record");

}  // namespace sarnox
