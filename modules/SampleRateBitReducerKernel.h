// The sample-rate and bit-depth reducer: a stereo sample-and-hold followed by a power-of-two quantiser.
#pragma once

#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

/// Takes a stereo pair every holdLength + 1 samples and holds it in between,
/// then rounds each held value to the nearest multiple of 1 / steps (ties to
/// even). holdLength runs from 0 (every sample) to 100, steps from 1 to 1024.
struct SampleRateBitReducerKernel {
    static constexpr int maxHoldLength = 100;
    static constexpr int maxExponent = 10;

    int holdLength = 0;  ///< N: samples a pair is held after the one it was taken on
    int steps = 1024;    ///< L: quantisation steps per unit
    float inverseSteps = 1.0f / 1024.0f;
    int counter = 0;
    float held0 = 0.0f;
    float held1 = 0.0f;

    /// N for a "Sample Rate" amount in [0, 1]: (1 - amount) × 100, rounded (ties to even).
    /// The amount is taken into [0, 1] first; NaN reads as 1.
    static int holdLengthFor(float amount) {
        const float a = amount >= 0.0f ? (amount <= 1.0f ? amount : 1.0f) : (amount < 0.0f ? 0.0f : 1.0f);
        return SampleMath::roundToEven(static_cast<float>((1.0f - a) * 100.0f));
    }

    /// L = 2^k for a "Bit Depth" amount, k = amount × 10 rounded (ties to even)
    /// and taken into 0 .. 10 first; NaN reads as 10.
    static int stepsFor(float amount) {
        const float a = amount >= 0.0f ? (amount <= 1.0f ? amount : 1.0f) : (amount < 0.0f ? 0.0f : 1.0f);
        const int k = SampleMath::roundToEven(static_cast<float>(a * 10.0f));
        return 1 << (k < 0 ? 0 : (k > maxExponent ? maxExponent : k));
    }

    /// Sets L (a power of two from stepsFor) and its inverse.
    void setSteps(int stepsPerUnit) {
        steps = stepsPerUnit;
        inverseSteps = 1.0f / static_cast<float>(stepsPerUnit);
    }

    /// The nearest whole number of a float (ties to even), without leaving
    /// floating point; values of 2^23 and beyond are whole already, NaN passes.
    static float nearestWhole(float v) {
        constexpr float shift = 12582912.0f;  // 1.5 × 2^23
        return std::fabs(v) < 8388608.0f ? (v + shift) - shift : v;
    }

    /// n samples of both channels. Does not allocate.
    void process(const float* in0, const float* in1, float* out0, float* out1, int n) {
        const int hold = holdLength;
        const float scale = static_cast<float>(steps);
        const float inverse = inverseSteps;
        int count = counter;
        float h0 = held0, h1 = held1;
        for (int i = 0; i < n; ++i) {
            if (count < hold) {
                ++count;
            } else {
                h0 = in0[i];
                h1 = in1[i];
                count = 0;
            }
            out0[i] = nearestWhole(h0 * scale) * inverse;
            out1[i] = nearestWhole(h1 * scale) * inverse;
        }
        counter = count;
        held0 = h0;
        held1 = h1;
    }
};

}  // namespace sarnox
