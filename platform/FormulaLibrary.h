// The registry of extra functions that formulas may call (the formula modules compile against it).
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sarnox {

/// A function a formula may call: takes the argument values, returns the result.
using FormulaFunction = double (*)(const double* arguments, int argumentCount);

/// Records the functions defined for formulas beside the built-in ones, so
/// that a formula using them compiles in every formula module: Formula::compile
/// registers every definition with each new formula. Start-up defines "prevX",
/// "prevY", "prevZ" and "prevR" here; a varying function (varying = 1) is never
/// folded into a constant when its arguments are constant.
class FormulaLibrary {
public:
    struct Definition {
        std::string name;
        FormulaFunction function = nullptr;
        int parameterCount = 0;
        int varying = 0;  ///< 1: the result may change between calls with the same arguments
    };

    /// The program's library. Any thread.
    static FormulaLibrary& instance();

    /// Defines (or redefines) a function. False for an empty name, a name that
    /// is not an identifier, a null function or a negative parameter count.
    /// GUI thread.
    bool defineFunction(const std::string& name, FormulaFunction function, int parameterCount, int varying);

    /// The definition of a name, or null. The pointer stays valid until
    /// clear() runs. GUI thread.
    const Definition* find(const std::string& name) const;

    /// Every definition, in the order of their first definition. GUI thread.
    std::vector<Definition> definitions() const;

    /// Forgets every definition. GUI thread.
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<Definition> definitions_;  // a deque keeps find()'s pointers valid
};

/// The stand-in behind "prevX", "prevY", "prevZ" and "prevR": returns 0; the
/// recursive formula module supplies their real values when it evaluates.
double formulaReturnsZero(const double* arguments, int argumentCount);

}  // namespace sarnox
