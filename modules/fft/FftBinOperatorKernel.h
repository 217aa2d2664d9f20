// The per-bin rules that combine two spectral frames: six binary operators and the two breeds.
#pragma once

#include <algorithm>

#include "platform/Random.h"

namespace sarnox {

/// Combines two frames of the same stream kind value by value: out[j] from
/// a[j] and b[j]. The operator is chosen once per call, outside the loop.
/// Values are plain floats; denormals are not flushed.
struct SpectralBinOperatorKernel {
    enum Operator { Add = 0, Subtract, Multiply, Divide, Max, Min };
    static constexpr int operatorCount = 6;
    /// |b| at or below this divides to 1 instead of to a huge or infinite value.
    static constexpr double divisionGuard = 5e-10;
    /// 1 / 32767 in single precision: a random integer to a weight from 0 to 1.
    static constexpr float randomToWeight = 3.0518509e-05f;

    /// The choice label of an operator, untranslated ("+", "MAX"); null outside the table.
    static const char* label(int op) {
        static const char* const labels[operatorCount] = {"+", "-", "*", "/", "MAX", "MIN"};
        return op >= 0 && op < operatorCount ? labels[op] : nullptr;
    }

    /// Holds an operator index to the table.
    static int clampOperator(int op) { return std::clamp(op, 0, operatorCount - 1); }

    /// out = a op b over n values: + - * /, MAX the larger and MIN the smaller
    /// of the two (b when they are equal or either is NaN); "/" gives 1 where
    /// |b| <= 5e-10. An index outside the table is clamped. Any thread; lock-free.
    static void apply(int op, const float* a, const float* b, float* out, int n) {
        switch (clampOperator(op)) {
            case Add:
                for (int j = 0; j < n; ++j) out[j] = a[j] + b[j];
                break;
            case Subtract:
                for (int j = 0; j < n; ++j) out[j] = a[j] - b[j];
                break;
            case Multiply:
                for (int j = 0; j < n; ++j) out[j] = a[j] * b[j];
                break;
            case Divide:
                for (int j = 0; j < n; ++j) {
                    const double divisor = b[j];
                    out[j] = divisor >= -divisionGuard && divisor <= divisionGuard ? 1.0f : a[j] / b[j];
                }
                break;
            case Max:
                for (int j = 0; j < n; ++j) out[j] = a[j] > b[j] ? a[j] : b[j];
                break;
            case Min:
                for (int j = 0; j < n; ++j) out[j] = a[j] < b[j] ? a[j] : b[j];
                break;
        }
    }

    /// out = weightA * a + weightB * b over n values. Any thread; lock-free.
    static void breed(float weightA, float weightB, const float* a, const float* b, float* out, int n) {
        for (int j = 0; j < n; ++j) out[j] = weightA * a[j] + weightB * b[j];
    }

    /// out = (1 - d) * b + d * a over n values, d drawn for every value from
    /// the program-wide generator (r / 32767); the caller seeds it.
    /// Any thread; lock-free.
    static void breedRandomly(const float* a, const float* b, float* out, int n) {
        for (int j = 0; j < n; ++j) {
            const float d = static_cast<float>(Random::next()) * randomToWeight;
            out[j] = (1.0f - d) * b[j] + d * a[j];
        }
    }
};

}  // namespace sarnox
