// A formula f(x, y, z) typed by the user, compiled with muParser and evaluated without allocating.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/FormulaLibrary.h"

namespace mu {
class Parser;
}

namespace sarnox {

/// Why a formula did not compile: the text for the user and the position
/// (from 0) in the formula where the fault was found, -1 when it has none.
struct FormulaError {
    int position = -1;
    std::string text;
};

/// One compiled formula over the variables x, y and z.
///
/// Beside muParser's own functions and operators a formula may call floor,
/// ceil, pow, fmod and the constants pi and e, every function defined in
/// FormulaLibrary, and the routines bound to this formula alone (Binding).
/// Functions that may answer differently for the same argument (the library's
/// varying ones, every binding) are never folded into constants.
///
/// Each formula has its own parser and its own variables: one thread at a
/// time may evaluate it, and evaluation neither allocates nor blocks (the
/// parser's bulk evaluation, which starts threads, is never used).
class Formula {
public:
    /// A routine bound to a name for one formula, with a context of its own:
    /// called with the context and the function's single argument.
    using ContextRoutine = double (*)(void* context, double argument);

    struct Binding {
        std::string name;
        ContextRoutine routine = nullptr;
        void* context = nullptr;
    };

    /// Compiles the text. The formula is parsed and evaluated once at
    /// x = y = z = 0 (bound routines are called then), so every fault shows
    /// here and not in a block. A formula giving more than one result
    /// ("x, y") is refused. Null, with the error filled in, when it does not
    /// compile. Bindings take precedence over library functions of the same
    /// name. GUI thread (allocates).
    static std::unique_ptr<Formula> compile(const std::string& text, FormulaError& error,
                                            const std::vector<Binding>& bindings = {});

    ~Formula();
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    /// The value at (x, y, z). Does not allocate; one thread at a time.
    double evaluate(double x, double y, double z);

    /// out[i] = f(x[i], y[i], z[i]) rounded to float for i < frames; a null
    /// input reads 0 on every sample and is not touched. Does not allocate;
    /// one thread at a time.
    void evaluateBlock(const float* x, const float* y, const float* z, float* out, int frames);

    /// The text it was compiled from.
    const std::string& text() const { return text_; }

private:
    Formula();

    std::unique_ptr<mu::Parser> parser_;
    double x_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
    std::vector<FormulaLibrary::Definition> library_;  // the parser calls these copies; never resized after compile
    std::string text_;
};

}  // namespace sarnox
