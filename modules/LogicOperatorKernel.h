// The twelve comparison and logic operators shared by the logic modules, and their three kinds of output.
#pragma once

#include <algorithm>

namespace sarnox {

/// Evaluates one of twelve comparisons or logic operators on A and B and
/// outputs 1/0 or picks a value from the true or the false side; the choice is
/// taken once per call, outside the loop. A value is non-zero when it is not
/// equal to 0 (NaN counts as non-zero); every ordered comparison with a NaN is
/// false, so "Different" and "XOR" are true and "Equal" and "XNOR" false there.
/// XOR and XNOR compare the values themselves, not their truth.
struct LogicOperatorKernel {
    enum Operator {
        Less = 0, LessOrEqual, Greater, GreaterOrEqual, Equal, Different, And, Or, Xor, Nand, Nor, Xnor
    };
    static constexpr int operatorCount = 12;

    /// The choice label of an operator, untranslated ("Less than", "XOR"); null outside the table.
    static const char* label(int op) {
        static const char* const labels[operatorCount] = {
            "Less than", "Less than or equal", "Greater than", "Greater than or equal", "Equal", "Different",
            "And",       "Or",                 "XOR",          "NAND",                  "NOR",   "XNOR"};
        return op >= 0 && op < operatorCount ? labels[op] : nullptr;
    }

    /// Holds an operator index to the table.
    static int clampOperator(int op) { return std::clamp(op, 0, operatorCount - 1); }

    /// The operator on one pair. Any thread; lock-free.
    static bool evaluate(int op, float a, float b) {
        bool result = false;
        dispatch(op, [&](auto test) { result = test(a, b); });
        return result;
    }

    /// out[i] = 1 where the operator holds for a[i], b[i], else 0. Any thread; lock-free.
    static void compare(int op, const float* a, const float* b, float* out, int n) {
        dispatch(op, [&](auto test) {
            for (int i = 0; i < n; ++i) out[i] = test(a[i], b[i]) ? 1.0f : 0.0f;
        });
    }

    /// out[i] = whenTrue[i] where the operator holds for a[i], b[i], else whenFalse[i].
    /// Any thread; lock-free.
    static void select(int op, const float* a, const float* b, const float* whenTrue, const float* whenFalse,
                       float* out, int n) {
        dispatch(op, [&](auto test) {
            for (int i = 0; i < n; ++i) out[i] = test(a[i], b[i]) ? whenTrue[i] : whenFalse[i];
        });
    }

    /// A spectral bin keeps its frequency and magnitude paired: where the
    /// operator holds for a[i], b[i] both outputs take the true side's pair,
    /// else both the false side's. Any thread; lock-free.
    static void selectPairs(int op, const float* a, const float* b, const float* trueFirst, const float* falseFirst,
                            const float* trueSecond, const float* falseSecond, float* outFirst, float* outSecond,
                            int n) {
        dispatch(op, [&](auto test) {
            for (int i = 0; i < n; ++i) {
                const bool holds = test(a[i], b[i]);
                outFirst[i] = holds ? trueFirst[i] : falseFirst[i];
                outSecond[i] = holds ? trueSecond[i] : falseSecond[i];
            }
        });
    }

private:
    /// Calls body with the operator's test as a lambda, so each loop is made once per operator.
    template <typename Body>
    static void dispatch(int op, Body&& body) {
        switch (clampOperator(op)) {
            case Less: body([](float a, float b) { return a < b; }); break;
            case LessOrEqual: body([](float a, float b) { return a <= b; }); break;
            case Greater: body([](float a, float b) { return a > b; }); break;
            case GreaterOrEqual: body([](float a, float b) { return a >= b; }); break;
            case Equal: body([](float a, float b) { return a == b; }); break;
            case Different: body([](float a, float b) { return !(a == b); }); break;
            case And: body([](float a, float b) { return a != 0.0f && b != 0.0f; }); break;
            case Or: body([](float a, float b) { return a != 0.0f || b != 0.0f; }); break;
            case Xor: body([](float a, float b) { return !(a == 0.0f && b == 0.0f) && !(a == b); }); break;
            case Nand: body([](float a, float b) { return a == 0.0f || b == 0.0f; }); break;
            case Nor: body([](float a, float b) { return a == 0.0f && b == 0.0f; }); break;
            case Xnor: body([](float a, float b) { return (a == 0.0f && b == 0.0f) || a == b; }); break;
        }
    }
};

}  // namespace sarnox
