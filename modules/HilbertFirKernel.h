// The 33-tap Hilbert transformer of the FIR module.
#pragma once

#include <algorithm>
#include <array>

namespace sarnox {

/// A fixed FIR of 33 taps approximating a Hilbert transformer (a 90-degree
/// phase shift, delayed by 16 samples): every even tap is 0 and the odd taps
/// are antisymmetric about the middle. Each input sample enters the history
/// scaled by inputScale.
///
/// The history is kept twice over (a ring of 33 with a mirror behind it), so
/// that the newest 33 samples always lie in one contiguous window and nothing
/// moves per sample. A non-finite input leaves the history after 33 samples.
struct HilbertFirKernel {
    static constexpr int taps = 33;
    static constexpr float inputScale = 0.63277674f;

    /// The odd taps of the older half, h[1], h[3], ... h[15]; h[32 - k] = -h[k].
    static constexpr float olderTaps[8] = {0.0059754001f, 0.012225285f, 0.026088564f, 0.050474852f,
                                           0.090765335f,  0.16053136f,  0.31023410f,  1.0f};

    /// The tap for the history entry k, k = 0 the oldest and 32 the newest.
    static constexpr float tap(int k) {
        return (k % 2 == 0) ? 0.0f : (k < 16 ? olderTaps[k / 2] : -olderTaps[(32 - k) / 2]);
    }

    std::array<float, 2 * taps> history{};  ///< [oldest .. newest] starts at `start`
    int start = 0;

    /// Zeroes the history.
    void reset() {
        history.fill(0.0f);
        start = 0;
    }

    /// Filters n samples. Does not allocate.
    void process(const float* input, float* output, int n) {
        float* const h = history.data();
        int s = start;
        for (int i = 0; i < n; ++i) {
            const float x = input[i] * inputScale;
            h[s] = x;  // drops the oldest; the mirror entry becomes the newest of the window
            h[s + taps] = x;
            s = s + 1 == taps ? 0 : s + 1;
            const float* window = h + s;
            // Antisymmetry: each tap pair takes one multiplication.
            float y = 0.0f;
            for (int j = 0; j < 8; ++j) y += olderTaps[j] * (window[2 * j + 1] - window[31 - 2 * j]);
            output[i] = y;
        }
        start = s;
    }
};

}  // namespace sarnox
