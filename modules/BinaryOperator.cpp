// The binary operator module: its operator table and the per-block operator loop.
#include "modules/BinaryOperator.h"

#include "modules/BinaryOperatorKernel.h"

namespace sarnox {

BinaryOperator::BinaryOperator()
    : SampleOperator("com.sarnox.BinaryOperator", "Binary Operator", 2,
                     {BinaryOperatorKernel::operatorCount, &BinaryOperatorKernel::label,
                      &BinaryOperatorKernel::renameText}) {}

void BinaryOperator::processSamples(float** inputs, float** outputs, int frames) {
    BinaryOperatorKernel::process(getOperator(), inputs[0], inputs[1], outputs[0], frames);
    if (clipChosen()) BinaryOperatorKernel::clip(outputs[0], frames);
}

}  // namespace sarnox
