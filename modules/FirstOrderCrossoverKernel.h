// The first-order crossover: complementary low-pass and high-pass halves around a first-order allpass.
#pragma once

#include <algorithm>
#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

/// Splits x into (x + A(x)) / 2 and (x - A(x)) / 2, A being the first-order
/// allpass y = k (x - y1) + x1 whose coefficient k follows the crossover
/// frequency, read at the first sample of each group of 8. The two outputs add
/// up to the input whatever the frequency.
///
/// A history that a non-finite input made non-finite is cleared at the end of
/// the block.
struct FirstOrderCrossoverKernel {
    static constexpr int groupSize = 8;

    float k = 0.0f;                 ///< allpass coefficient
    float x1 = 0.0f;                ///< previous half input
    float y1 = 0.0f;                ///< previous allpass output
    float lastFrequencyHz = -1.0f;  ///< the frequency k was made for (-1: none yet)

    /// k for a frequency: c = 2 f / sr taken into [0, 1] (NaN reads as 0), less
    /// 0.5, through the odd series of tan(π c / 2) to the fifth power.
    static float coefficientFor(float frequencyHz, float inverseSampleRate) {
        float c = static_cast<float>(2.0 * static_cast<double>(frequencyHz) * static_cast<double>(inverseSampleRate));
        c = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
        return polynomial(c - 0.5f);
    }

    /// The series for c in [-0.5, 0.5].
    static float polynomial(float c) {
        const double cc = static_cast<double>(c) * c;
        return static_cast<float>(c * (1.5707964f + cc * (1.2919282f + cc * 1.275082f)));
    }

    /// A new filter at rest whose k is that of 0.5 Hz at the sample rate.
    void start(float inverseSampleRate) {
        k = polynomial(std::min(1.0f, inverseSampleRate) - 0.5f);
        lastFrequencyHz = -1.0f;
        clearHistory();
    }

    void clearHistory() {
        x1 = 0.0f;
        y1 = 0.0f;
    }

    /// Splits n samples into low and high; frequencyHz is read at the first sample of each group of 8.
    void process(const float* input, const float* frequencyHz, float* low, float* high, int n,
                 float inverseSampleRate) {
        float xPrevious = x1;
        float yPrevious = y1;
        for (int group = 0; group < n; group += groupSize) {
            const float f = frequencyHz[group];
            if (f != lastFrequencyHz) {
                k = coefficientFor(f, inverseSampleRate);
                lastFrequencyHz = std::isfinite(f) ? f : -1.0f;
            }
            const float coefficient = k;
            const int end = std::min(group + groupSize, n);
            for (int i = group; i < end; ++i) {
                const float d = input[i] * 0.5f;
                yPrevious = coefficient * (d - yPrevious) + xPrevious;
                xPrevious = d;
                low[i] = d + yPrevious;
                high[i] = d - yPrevious;
            }
        }
        const bool finite = std::isfinite(xPrevious) && std::isfinite(yPrevious);
        x1 = finite ? xPrevious : 0.0f;
        y1 = finite ? SampleMath::flush(yPrevious) : 0.0f;
    }
};

}  // namespace sarnox
