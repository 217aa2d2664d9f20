// The twenty-two sample-by-sample functions of the unary operator module, with their labels.
#pragma once

#include <algorithm>
#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

/// out[i] = f(x[i]) for one of twenty-two functions; one loop per function,
/// the choice taken once per block. Results that can fall below the normal
/// range are flushed to +0; domain errors give the IEEE results (log of 0 is
/// -inf, asin of 2 NaN, exp of 100 +inf).
struct UnaryOperatorKernel {
    enum Operator {
        Inversion = 0, Reciprocal, Abs, Floor, Ceil, Square, Cube, Sqrt, Exp, Log, Log10,
        Sin, Cos, Tan, Asin, Acos, Atan, Sinh, Cosh, Tanh, LogicalNot, Round
    };
    static constexpr int operatorCount = 22;

    /// Inputs within this distance of 0 (bounds included) have the reciprocal 0.
    static constexpr double reciprocalDeadZone = 5e-10;

    /// The choice label of a function ("ABS", "LOGICAL NOT"); null outside the table.
    static const char* label(int op) {
        static const char* const labels[operatorCount] = {
            "INVERSION", "RECIPROCAL", "ABS",  "FLOOR", "CEIL", "SQUARE", "CUBE", "SQRT",
            "EXP",       "LOG",        "LOG10", "SIN",  "COS",  "TAN",    "ASIN", "ACOS",
            "ATAN",      "SINH",       "COSH", "TANH",  "LOGICAL NOT", "ROUND"};
        return op >= 0 && op < operatorCount ? labels[op] : nullptr;
    }

    /// The name a module takes for a function ("Inv", "Log 10"); null outside the table.
    static const char* renameText(int op) {
        static const char* const names[operatorCount] = {
            "Inv", "Reciprocal", "Abs",    "Floor", "Ceil", "Square", "Cube", "Sqrt",
            "Exp", "Log",        "Log 10", "Sin",   "Cos",  "Tan",    "Asin", "Acos",
            "Atan", "Sinh",      "Cosh",   "Tanh",  "Logical Not", "Round"};
        return op >= 0 && op < operatorCount ? names[op] : nullptr;
    }

    /// Holds an operator index to the table.
    static int clampOperator(int op) { return std::clamp(op, 0, operatorCount - 1); }

    /// One block: out[i] = f(x[i]). FLOOR, CEIL and ROUND are exact (ROUND
    /// takes halves up, -2.5 to -2) and give +0 rather than -0; SQRT of a negative input is 0; LOGICAL NOT
    /// is 1 where |x| rounds (ties to even) to 0, that is |x| <= 0.5, else 0.
    /// out may be x. Any thread; lock-free.
    static void process(int op, const float* x, float* out, int n) {
        using M = SampleMath;
        switch (clampOperator(op)) {
            case Inversion: loop(x, out, n, [](float v) { return -v; }); break;
            case Reciprocal:
                loop(x, out, n, [](float v) {
                    return std::fabs(static_cast<double>(v)) <= reciprocalDeadZone ? 0.0f : M::flush(1.0f / v);
                });
                break;
            case Abs: loop(x, out, n, [](float v) { return std::fabs(v); }); break;
            case Floor: loop(x, out, n, [](float v) { return std::floor(v) + 0.0f; }); break;
            case Ceil: loop(x, out, n, [](float v) { return std::ceil(v) + 0.0f; }); break;
            case Square: loop(x, out, n, [](float v) { return M::flush(v * v); }); break;
            case Cube: loop(x, out, n, [](float v) { return M::flush(v * v * v); }); break;
            case Sqrt: loop(x, out, n, [](float v) { return v < 0.0f ? 0.0f : M::flush(std::sqrt(v)); }); break;
            case Exp: loop(x, out, n, [](float v) { return M::flush(std::exp(v)); }); break;
            case Log: loop(x, out, n, [](float v) { return M::flush(std::log(v)); }); break;
            case Log10: loop(x, out, n, [](float v) { return M::flush(std::log10(v)); }); break;
            case Sin: loop(x, out, n, [](float v) { return M::flush(std::sin(v)); }); break;
            case Cos: loop(x, out, n, [](float v) { return M::flush(std::cos(v)); }); break;
            case Tan: loop(x, out, n, [](float v) { return M::flush(std::tan(v)); }); break;
            case Asin: loop(x, out, n, [](float v) { return M::flush(std::asin(v)); }); break;
            case Acos: loop(x, out, n, [](float v) { return M::flush(std::acos(v)); }); break;
            case Atan: loop(x, out, n, [](float v) { return M::flush(std::atan(v)); }); break;
            case Sinh: loop(x, out, n, [](float v) { return M::flush(std::sinh(v)); }); break;
            case Cosh: loop(x, out, n, [](float v) { return M::flush(std::cosh(v)); }); break;
            case Tanh: loop(x, out, n, [](float v) { return M::flush(std::tanh(v)); }); break;
            case LogicalNot: loop(x, out, n, [](float v) { return std::fabs(v) <= 0.5f ? 1.0f : 0.0f; }); break;
            case Round:
                // Halves round up; the sum is taken in double so that values just below a half stay below it.
                loop(x, out, n, [](float v) { return static_cast<float>(std::floor(double(v) + 0.5)) + 0.0f; });
                break;
        }
    }

private:
    template <typename F>
    static void loop(const float* x, float* out, int n, F f) {
        for (int i = 0; i < n; ++i) out[i] = f(x[i]);
    }
};

}  // namespace sarnox
