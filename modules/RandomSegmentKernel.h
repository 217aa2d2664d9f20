// The random generator's kernel: white noise, or new random values at a rate, held or ramped.
#pragma once

#include <cmath>

#include "modules/SampleMath.h"
#include "platform/Random.h"

namespace sarnox {

/// Draws random values from the program-wide generator, r × (2/32767) − 1.
///
/// With the frequency input's first sample of the block at 0, not finite, or
/// at or above sr, the whole block is white noise and no state changes.
/// Otherwise a new value is drawn every period = sr / |frequency| samples
/// (rounded, ties to even; the frequency is read on every sample), and the
/// output holds it or ramps linearly from the previous value to it.
struct RandomSegmentKernel {
    /// Longest period in samples: keeps the counter far from overflow.
    static constexpr int maxPeriod = 1 << 30;

    int period = 0;
    int counter = 1;
    float start = 0.0f;
    float target = 0.0f;  ///< also the held value of the holding mode
    float slope = 0.0f;

    /// One random value from -1 to 1, with the single-precision scale 2/32767.
    static inline float nextValue() {
        return static_cast<float>(Random::next() * static_cast<double>(2.0f / 32767.0f) - 1.0);
    }

    /// Back to the state after init: counter 1, everything else 0.
    void reset() {
        period = 0;
        counter = 1;
        start = target = slope = 0.0f;
    }

    /// Runs n samples; interpolate selects the ramping mode.
    void process(bool interpolate, const float* frequencyHz, const float* amplitude, float* output, int n,
                 float sampleRate) {
        const float firstFrequency = frequencyHz[0];
        if (!(std::fabs(firstFrequency) < sampleRate) || firstFrequency == 0.0f) {
            for (int i = 0; i < n; ++i) output[i] = static_cast<float>(nextValue() * static_cast<double>(amplitude[i]));
            return;
        }
        if (interpolate) {
            run<true>(frequencyHz, amplitude, output, n, sampleRate);
        } else {
            run<false>(frequencyHz, amplitude, output, n, sampleRate);
        }
    }

private:
    template <bool interpolate>
    void run(const float* frequencyHz, const float* amplitude, float* output, int n, float sampleRate) {
        int lPeriod = period, lCounter = counter;
        float lStart = start, lTarget = target, lSlope = slope;
        const double rate = sampleRate;
        for (int i = 0; i < n; ++i) {
            const float f = std::fabs(frequencyHz[i]);
            if (f > 0.0f) {  // NaN keeps the period
                const double samples = rate / f;
                lPeriod = samples < maxPeriod ? SampleMath::roundToEven(samples) : maxPeriod;
            }
            if (lCounter > lPeriod) {
                if constexpr (interpolate) {
                    lStart = lTarget;
                    lTarget = nextValue();
                    lSlope = static_cast<float>((static_cast<double>(lTarget) - lStart) / lCounter);
                } else {
                    lTarget = nextValue();
                }
                lCounter = 1;
            }
            if constexpr (interpolate) {
                output[i] = static_cast<float>(amplitude[i] * (lStart + static_cast<double>(lCounter) * lSlope));
            } else {
                output[i] = static_cast<float>(static_cast<double>(amplitude[i]) * lTarget);
            }
            ++lCounter;
        }
        period = lPeriod;
        counter = lCounter;
        start = lStart;
        target = lTarget;
        slope = lSlope;
    }
};

}  // namespace sarnox
