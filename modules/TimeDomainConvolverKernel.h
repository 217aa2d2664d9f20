// Direct block convolution of two streams: each half block of one with the matching half of the other.
#pragma once

#include <algorithm>

namespace sarnox {

/// Convolves, within one block of n samples (h = n / 2), the first halves of
/// a and b into out0 and the second halves into out1: each output holds the
/// complete linear convolution of its halves (2h - 1 samples) followed by
/// zeros. Nothing carries over between blocks.
struct TimeDomainConvolverKernel {
    /// One block. out0 and out1 must not overlap a or b. Does not allocate.
    static void process(const float* a, const float* b, float* out0, float* out1, int n) {
        const int h = n / 2;
        convolve(a, b, h, out0, n);
        convolve(a + h, b + h, h, out1, n);
    }

    /// Zeroes out (n samples), then adds the convolution of a and b (h samples each) into it.
    static void convolve(const float* a, const float* b, int h, float* out, int n) {
        std::fill(out, out + n, 0.0f);
        for (int i = 0; i < h; ++i) {
            const float ai = a[i];
            float* const row = out + i;
            for (int j = 0; j < h; ++j) row[j] += ai * b[j];
        }
    }
};

}  // namespace sarnox
