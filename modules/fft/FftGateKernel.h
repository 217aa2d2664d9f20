// The band gate of a spectral frame: values between two gliding bounds pass, the others become 0.
#pragma once

namespace sarnox {

/// Keeps a value x when lo <= x <= hi (lo and hi the smaller and the larger
/// of the two bounds, in either order) and writes 0 otherwise (NaN gives 0).
/// The bounds glide: after every value each one moves by its step, so a
/// change of bound is spread over the values of a block instead of jumping.
struct SpectralGateKernel {
    float first = 0.0f;   ///< the current first bound
    float second = 0.0f;  ///< the current second bound

    /// Gates n values, moving the bounds by step1 and step2 after each.
    /// Any thread; lock-free.
    void run(const float* in, float* out, int n, float step1, float step2) {
        float b1 = first, b2 = second;
        for (int j = 0; j < n; ++j) {
            const float lo = b1 < b2 ? b1 : b2;
            const float hi = b1 < b2 ? b2 : b1;
            const float x = in[j];
            out[j] = lo <= x && x <= hi ? x : 0.0f;
            b1 += step1;
            b2 += step2;
        }
        first = b1;
        second = b2;
    }
};

}  // namespace sarnox
