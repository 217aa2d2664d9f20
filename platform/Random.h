// The program-wide pseudo-random generator (values 0 to 32767).
#pragma once

#include <atomic>
#include <cstdint>

namespace sarnox {

/// One generator serves the whole program, as the C library's rand() does on
/// the platform Gizmol layouts come from: the same linear congruential
/// sequence, the range 0 to 32767 and the start state of an unseeded program.
/// A module that reseeds it changes what every other module draws next.
class Random {
public:
    static constexpr int maxValue = 32767;

    /// Next value, 0 to 32767. Any thread; lock-free.
    static int next() {
        std::uint32_t current = state_.load(std::memory_order_relaxed);
        std::uint32_t advanced;
        do {
            advanced = current;
            step(advanced);
        } while (!state_.compare_exchange_weak(current, advanced, std::memory_order_relaxed));
        return valueOf(advanced);
    }

    /// Takes `count` values at once without looking at them and returns the
    /// state they start from, so that `step` can replay them later (a table
    /// filled when first needed draws what it would have drawn up front).
    /// Any thread; lock-free.
    static std::uint32_t skip(std::uint32_t count) {
        std::uint32_t current = state_.load(std::memory_order_relaxed);
        std::uint32_t advanced;
        do {
            advanced = current;
            for (std::uint32_t i = 0; i < count; ++i) step(advanced);
        } while (!state_.compare_exchange_weak(current, advanced, std::memory_order_relaxed));
        return current;
    }

    /// The next value of a private copy of the sequence: advances `state` as
    /// `next` advances the program's. Any thread; lock-free.
    static int step(std::uint32_t& state) {
        state = state * 214013u + 2531011u;
        return valueOf(state);
    }

    /// Restarts the sequence from a seed (1 is the start state). Any thread; lock-free.
    static void seed(std::uint32_t seedValue) { state_.store(seedValue, std::memory_order_relaxed); }

    /// A value from -1 to 1: r * (2 / 32767) - 1. Any thread; lock-free.
    static float nextBipolar() { return static_cast<float>(next()) * (2.0f / 32767.0f) - 1.0f; }

private:
    static int valueOf(std::uint32_t state) { return static_cast<int>((state >> 16) & 0x7fffu); }

    static inline std::atomic<std::uint32_t> state_{1u};
};

}  // namespace sarnox
