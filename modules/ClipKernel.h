// Clamping a stream between two bounds.
#pragma once

namespace sarnox {

/// Clamps each sample: the lower bound below it, else the upper bound above
/// it, else the sample. With the bounds crossed (lower above upper) every
/// sample below the lower bound gives the lower bound and all others the upper.
struct ClipKernel {
    /// n samples. Any thread; lock-free.
    static void process(const float* input, float lower, float upper, float* out, int n) {
        for (int i = 0; i < n; ++i) {
            const float x = input[i];
            out[i] = x < lower ? lower : (x > upper ? upper : x);
        }
    }
};

}  // namespace sarnox
