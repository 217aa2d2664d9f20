// The function module: the block loop over the compiled formula.
#include "modules/GizmolFunction.h"

#include <algorithm>

namespace sarnox {

GizmolFunction::GizmolFunction() : FormulaModule("com.sarnox.Function", "Function") {}

void GizmolFunction::processSamples(float** inputs, float** outputs, int frames) {
    Compiled* compiled = currentFormula();
    if (!compiled) {
        std::fill(outputs[0], outputs[0] + frames, 0.0f);
        return;
    }
    compiled->formula->evaluateBlock(linkedInput(inputs, 0), linkedInput(inputs, 1), linkedInput(inputs, 2),
                                     outputs[0], frames);
}

}  // namespace sarnox
