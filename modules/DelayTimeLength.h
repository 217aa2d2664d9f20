// The loop length of the comb and allpass filters, from a delay time in milliseconds.
#pragma once

#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

/// Turns a delay time (ms) into a loop length in samples for a ring of a given
/// size, and remembers the last time so that an unchanged time costs one compare.
///
/// The time is taken into range before it becomes an integer: NaN and anything
/// at or below 0 give the shortest loop of 2 samples, anything at or beyond the
/// ring the longest of ringSize - 1 samples.
struct DelayTimeLength {
    /// How a length in samples becomes whole: the comb truncates, the allpass rounds (ties to even).
    enum class Rounding { towardZero, nearestEven };

    int lengthSamples = 2;
    float lastTimeMs = -1.0f;  ///< -1: no time seen yet (a non-finite time is not kept either)

    /// The loop length for a time in ms.
    static int lengthFor(float timeMs, double samplesPerMs, int ringSize, Rounding rounding) {
        const double samples = static_cast<double>(timeMs) * samplesPerMs;
        if (!(samples > 0.0)) return 2;  // NaN too
        if (samples >= static_cast<double>(ringSize)) return ringSize - 1;
        const int whole =
            rounding == Rounding::towardZero ? static_cast<int>(samples) : SampleMath::roundToEven(samples);
        if (whole <= 0) return 2;
        return whole >= ringSize ? ringSize - 1 : whole;
    }

    /// Takes a new time; nothing happens when it equals the last one.
    void update(float timeMs, double samplesPerMs, int ringSize, Rounding rounding) {
        if (timeMs == lastTimeMs) return;
        lengthSamples = lengthFor(timeMs, samplesPerMs, ringSize, rounding);
        lastTimeMs = std::isfinite(timeMs) ? timeMs : -1.0f;
    }

    /// Forgets the last time, so that the next one is converted.
    void forget() { lastTimeMs = -1.0f; }
};

}  // namespace sarnox
