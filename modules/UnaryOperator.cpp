// The unary operator module: its function table and the per-block function loop.
#include "modules/UnaryOperator.h"

#include "modules/BinaryOperatorKernel.h"
#include "modules/UnaryOperatorKernel.h"

namespace sarnox {

UnaryOperator::UnaryOperator()
    : SampleOperator("com.sarnox.UnaryOperator", "Unary Operator", 1,
                     {UnaryOperatorKernel::operatorCount, &UnaryOperatorKernel::label,
                      &UnaryOperatorKernel::renameText}) {}

void UnaryOperator::processSamples(float** inputs, float** outputs, int frames) {
    UnaryOperatorKernel::process(getOperator(), inputs[0], outputs[0], frames);
    // The clip flag clips here as it does on the binary operator.
    if (clipChosen()) BinaryOperatorKernel::clip(outputs[0], frames);
}

}  // namespace sarnox
