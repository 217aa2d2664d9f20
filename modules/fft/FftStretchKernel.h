// The stretcher's per-frame rule: every k-th value kept and straight lines drawn between the kept values.
#pragma once

#include <cmath>

namespace sarnox {

/// Keeps in[0], in[k], in[2k], ... of a frame of n values and writes the
/// straight line from each kept value towards the next (the last one towards
/// in[n - 1]), so the frame is smoothed over k values at a time. Values past
/// the last whole segment (when k does not divide n) follow the line from the
/// next grid value towards in[n - 1]: every output value is written.
struct SpectralStretchKernel {
    /// The number of kept values for a "Stretch" fraction: n * stretch rounded
    /// to the nearest integer (ties to even), held to 1 .. n (NaN keeps 1).
    /// Any thread; lock-free.
    static int keptValues(float stretch, int n) {
        if (n < 1) return 1;
        const float product = static_cast<float>(n) * stretch;
        if (!(product >= 1.0f)) return 1;
        if (product >= static_cast<float>(n)) return n;
        const int kept = static_cast<int>(std::nearbyint(product));
        return kept < 1 ? 1 : kept;
    }

    /// One frame; kept from keptValues(). Any thread; lock-free.
    static void run(const float* in, float* out, int n, int kept) {
        if (n < 1 || kept < 1) return;
        const int k = n / kept;
        const float inverseK = 1.0f / static_cast<float>(k);
        for (int j = 0; j < kept; ++j) {
            const int start = k * j;
            const float c = in[start];
            int e = start + k;
            if (e >= n) e = n - 1;
            const float d = inverseK * (in[e] - c);
            for (int i = 0; i < k; ++i) out[start + i] = c + static_cast<float>(i) * d;
        }
        const int tail = kept * k;
        if (tail >= n) return;
        const float c = in[tail];
        const float d = (in[n - 1] - c) / static_cast<float>(n - tail);
        for (int i = 0; tail + i < n; ++i) out[tail + i] = c + static_cast<float>(i) * d;
    }
};

}  // namespace sarnox
