// The shifter's per-frame rule: a rotation across the bins and an offset clamped to the stream's range.
#pragma once

#include <cmath>

namespace sarnox {

/// Rotates a frame by a whole number of positions (positive towards higher
/// bins, the last values wrapping to the start) and adds an offset to every
/// value, holding the result to 0 .. top (NaN passes).
struct SpectralShiftKernel {
    /// The rotation of a frame of n values for a shift in values: the shift
    /// rounded to the nearest integer (ties to even) and brought into 0 .. n - 1
    /// by a true modulo; 0 for a non-finite shift or n below 1. Any thread; lock-free.
    static int rotation(float shiftValues, int n) {
        if (n < 1 || !std::isfinite(shiftValues)) return 0;
        const double wrapped = std::fmod(std::nearbyint(static_cast<double>(shiftValues)), static_cast<double>(n));
        int s = static_cast<int>(wrapped);
        if (s < 0) s += n;
        return s;
    }

    /// out[(j + s) mod n] = clamp(in[j] + offset, 0, top) for every j; s from rotation().
    /// Any thread; lock-free.
    static void run(const float* in, float* out, int n, int s, float offset, float top) {
        const int split = n - s;  // values from here on wrap to the start
        for (int j = 0; j < n; ++j) {
            float v = in[j] + offset;
            if (v < 0.0f) v = 0.0f;
            if (v > top) v = top;
            out[j < split ? j + s : j - split] = v;
        }
    }
};

}  // namespace sarnox
