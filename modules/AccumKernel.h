// The accumulator: four compound operations, a reset to a start value and an optional wrap between bounds.
#pragma once

#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

/// Accumulates a stream with +=, -=, *= or /=.
///
/// A reset sample of exactly 1.0 first sets the accumulator to the start
/// value. Division skips divisors within ±5e-10. In loop mode the result is
/// wrapped into [low, high] (the bounds in either order, a range of 0 counting
/// as 1), but only while the previous output lay within the bounds, so a start
/// outside them runs freely until it enters. The wrap takes at most two fmods,
/// whatever the distance. Non-finite inputs (value, start value or a bound)
/// are ignored, and a result that would not be finite leaves the accumulator
/// unchanged.
struct AccumKernel {
    enum Operation { Add = 0, Subtract = 1, Multiply = 2, Divide = 3 };

    float accumulator = 0.0f;
    float previous = 0.0f;  ///< the previous output, for the loop test

    /// The wrap of a value into the bounds, as subtracting the range while the
    /// value lies above high and then adding it while it lies below low gives
    /// it: with range = high − low a value above high lands in (low, high], one
    /// below low in [low, high). Any thread; lock-free.
    static double wrap(double value, double low, double high) {
        double range = high - low;
        if (range == 0.0) range = 1.0;
        if (value > high) {
            const double r = std::fmod(value - high, range);
            value = r == 0.0 ? high : high - range + r;
        }
        if (value < low) {
            const double r = std::fmod(low - value, range);
            value = r == 0.0 ? low : low + range - r;
        }
        return value;
    }

    /// n samples. reset is null when that input is unlinked.
    void process(int operation, bool loop, const float* value, const float* start, const float* reset,
                 const float* boundA, const float* boundB, float* out, int n) {
        float acc = accumulator;
        float prev = previous;
        for (int i = 0; i < n; ++i) {
            if (reset && reset[i] == 1.0f && std::isfinite(start[i])) {
                acc = start[i];
                if (loop) prev = start[i];
            }
            const float x = value[i];
            if (std::isfinite(x)) {
                float next = acc;
                switch (operation) {
                    case Add: next = acc + x; break;
                    case Subtract: next = acc - x; break;
                    case Multiply: next = x * acc; break;
                    default:
                        if (x < -5e-10f || x > 5e-10f) next = acc / x;
                        break;
                }
                if (std::isfinite(next)) acc = next;
            }
            if (loop) {
                const float a = boundA[i], b = boundB[i];
                if (std::isfinite(a) && std::isfinite(b)) {
                    const double low = a < b ? a : b;
                    const double high = a < b ? b : a;
                    if (low <= prev && prev <= high) {
                        const float wrapped = static_cast<float>(wrap(acc, low, high));
                        if (std::isfinite(wrapped)) acc = wrapped;
                    }
                }
            }
            acc = SampleMath::flush(acc);
            out[i] = acc;
            if (loop) prev = acc;
        }
        accumulator = acc;
        previous = prev;
    }
};

}  // namespace sarnox
