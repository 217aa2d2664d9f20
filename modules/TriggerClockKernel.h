// The trigger clock: a pulse every N samples, N read from a stream at every pulse.
#pragma once

#include <cmath>

#include "engine/DspConversions.h"

namespace sarnox {

/// Counts down from N and emits 1.0 when the count reaches 0, reloading N
/// (else 0.0). N is |interval| rounded to the nearest integer, halves upward;
/// NaN reads as 0 and huge values as maxInterval. A reset sample of exactly
/// 1.0, or a pending reload, restarts the countdown at that sample's N.
struct TriggerClockKernel {
    /// The longest interval, in samples.
    static constexpr int maxInterval = 1 << 30;

    int countdown = 0;
    bool reload = true;

    /// The interval of one sample of the interval stream: the fast floor of the
    /// float |x| + 0.5. Any thread; lock-free.
    static int interval(float x) {
        float magnitude = std::fabs(x);
        if (!(magnitude <= static_cast<float>(maxInterval))) magnitude = std::isnan(magnitude) ? 0.0f : maxInterval;
        return fastFloor(magnitude + 0.5f);
    }

    /// n samples; reset is null when that input is unlinked.
    void process(const float* intervalInput, const float* reset, float* out, int n) {
        int count = countdown;
        bool reloadLocal = reload;
        for (int i = 0; i < n; ++i) {
            if (reset && reset[i] == 1.0f) reloadLocal = true;
            // The interval matters only when the countdown is loaded.
            if (reloadLocal) {
                reloadLocal = false;
                count = interval(intervalInput[i]);
            }
            if (--count <= 0) {
                count = interval(intervalInput[i]);
                out[i] = 1.0f;
            } else {
                out[i] = 0.0f;
            }
        }
        countdown = count;
        reload = reloadLocal;
    }
};

}  // namespace sarnox
