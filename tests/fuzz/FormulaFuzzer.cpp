// libFuzzer target: formula texts from arbitrary bytes, compiled as both formula modules compile them and evaluated.
//
// Formulas come from layout files, pasted selections and the keyboard; whatever the text, compiling
// must answer a formula or an error, and a compiled formula must evaluate at any input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Formula.h"
#include "platform/FormulaLibrary.h"

namespace {

using namespace sarnox;

double history[4] = {0.5, -1.0, 2.0, 0.0};

double readHistory(void* context, double argument) {
    if (!(argument >= 1.0 && argument <= 4.0)) return 0.0;
    return static_cast<const double*>(context)[static_cast<int>(argument) - 1];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // As start-up defines them for every formula.
    for (const char* name : {"prevX", "prevY", "prevZ", "prevR"}) {
        FormulaLibrary::instance().defineFunction(name, &formulaReturnsZero, 1, 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<Formula::Binding> bindings = {{"prevR", &readHistory, history}, {"prevX", &readHistory, history}};
    for (bool recursive : {false, true}) {
        FormulaError error;
        const std::vector<Formula::Binding> none;
        std::unique_ptr<Formula> formula = Formula::compile(text, error, recursive ? bindings : none);
        if (!formula) {
            if (error.text.empty()) __builtin_trap();  // a refusal always says why
            if (error.position > static_cast<int>(text.size()) + 1) __builtin_trap();
            continue;
        }
        const float x[] = {0.0f, 1.0f, -1e30f, NAN, INFINITY};
        float out[5];
        formula->evaluateBlock(x, x, nullptr, out, 5);
        formula->evaluate(1e300, -0.0, 3.0);
    }
    return 0;
}
