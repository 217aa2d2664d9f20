// The counter: steps an integer between two bounds every N samples and restarts on a reset.
#pragma once

#include <cmath>

#include "engine/DspConversions.h"

namespace sarnox {

/// Counts minimum, minimum + 1, ..., maximum, minimum, ... changing every
/// period samples. A reset sample (one that rounds to 1, ties to even: above
/// 0.5 and below 1.5) restarts at the minimum on that very sample.
struct CounterKernel {
    /// The longest period, in samples.
    static constexpr int maxPeriod = 1 << 30;

    int count = 0;
    int sampleCounter = 1;
    int period = 1;

    /// Takes a new period from the block's first sample of the period stream:
    /// its nearest integer (ties to even) when that is positive; 0, negative
    /// and NaN values keep the period, huge ones give maxPeriod.
    void takePeriod(float x) {
        if (!(x > 0.0f)) return;
        const int rounded = x >= static_cast<float>(maxPeriod) ? maxPeriod : roundToEvenInt(x);
        if (rounded > 0) period = rounded;
    }

    /// Brings the count into [minimum, maximum] (to the maximum when they are crossed).
    void clamp(int minimum, int maximum) {
        if (count < minimum) count = minimum;
        if (count > maximum) count = maximum;
    }

    /// n samples; reset is null when that input is unlinked.
    void process(const float* reset, int minimum, int maximum, float* out, int n) {
        int countLocal = count;
        int counter = sampleCounter;
        const int periodLocal = period;
        for (int i = 0; i < n; ++i) {
            if (reset && reset[i] > 0.5f && reset[i] < 1.5f) {
                counter = 1;
                countLocal = minimum;
            } else {
                ++counter;
            }
            if (counter > periodLocal) {
                countLocal = countLocal >= maximum ? minimum : countLocal + 1;
                counter = 1;
            }
            out[i] = static_cast<float>(countLocal);
        }
        count = countLocal;
        sampleCounter = counter;
    }
};

}  // namespace sarnox
