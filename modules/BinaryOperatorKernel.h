// The ten sample-by-sample operators of the binary operator module, with their labels and the clip to [-1, 1].
#pragma once

#include <algorithm>
#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

/// out[i] = A[i] op B[i] for one of ten operators; one loop per operator, the
/// choice taken once per block. The results that can fall below the normal
/// range (product, quotient, remainder, power) are flushed to +0.
struct BinaryOperatorKernel {
    enum Operator { Add = 0, Subtract, Multiply, Divide, Modulo, Power, Min, Max, Loudest, Quietest };
    static constexpr int operatorCount = 10;

    /// The choice label of an operator ("+", "**", "LOUDEST"); null outside the table.
    static const char* label(int op) {
        static const char* const labels[operatorCount] = {"+",   "-",   "*",   "/",       "%",
                                                          "**",  "MIN", "MAX", "LOUDEST", "QUIETEST"};
        return op >= 0 && op < operatorCount ? labels[op] : nullptr;
    }

    /// The name a module takes for an operator ("+", "Pow", "Loudest"); null outside the table.
    static const char* renameText(int op) {
        static const char* const names[operatorCount] = {"+",   "-",   "*",   "/",       "Mod",
                                                         "Pow", "Min", "Max", "Loudest", "Quietest"};
        return op >= 0 && op < operatorCount ? names[op] : nullptr;
    }

    /// Holds an operator index to the table.
    static int clampOperator(int op) { return std::clamp(op, 0, operatorCount - 1); }

    /// One block: out[i] = a[i] op b[i]. A zero divisor (either sign) gives 1
    /// for that sample; MIN and MAX answer B when the comparison fails (equal
    /// or NaN); LOUDEST answers B and QUIETEST A for equal magnitudes.
    /// out may be a or b. Any thread; lock-free.
    static void process(int op, const float* a, const float* b, float* out, int n) {
        switch (clampOperator(op)) {
            case Add: loop(a, b, out, n, [](float x, float y) { return x + y; }); break;
            case Subtract: loop(a, b, out, n, [](float x, float y) { return x - y; }); break;
            case Multiply: loop(a, b, out, n, [](float x, float y) { return SampleMath::flush(x * y); }); break;
            case Divide:
                loop(a, b, out, n, [](float x, float y) { return y == 0.0f ? 1.0f : SampleMath::flush(x / y); });
                break;
            case Modulo: loop(a, b, out, n, [](float x, float y) { return SampleMath::flush(std::fmod(x, y)); }); break;
            case Power: loop(a, b, out, n, [](float x, float y) { return SampleMath::flush(std::pow(x, y)); }); break;
            case Min: loop(a, b, out, n, [](float x, float y) { return x < y ? x : y; }); break;
            case Max: loop(a, b, out, n, [](float x, float y) { return x > y ? x : y; }); break;
            case Loudest:
                loop(a, b, out, n, [](float x, float y) { return std::fabs(y) < std::fabs(x) ? x : y; });
                break;
            case Quietest:
                loop(a, b, out, n, [](float x, float y) { return std::fabs(y) < std::fabs(x) ? y : x; });
                break;
        }
    }

    /// Holds every sample to [-1, 1]; NaN stays NaN. Any thread; lock-free.
    static void clip(float* out, int n) {
        for (int i = 0; i < n; ++i) {
            const float x = out[i];
            out[i] = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
        }
    }

private:
    template <typename Op>
    static void loop(const float* a, const float* b, float* out, int n, Op op) {
        for (int i = 0; i < n; ++i) out[i] = op(a[i], b[i]);
    }
};

}  // namespace sarnox
