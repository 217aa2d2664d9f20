// The binary logic operator module: channels and the per-block comparison loop.
#include "modules/BinaryLogicOperator.h"

#include "modules/LogicOperatorKernel.h"

namespace sarnox {

BinaryLogicOperator::BinaryLogicOperator() {
    setType("com.sarnox.BinaryLogicOperator");
    namePrefix_ = "Binary Logic Operator";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
}

bool BinaryLogicOperator::init() {
    // Input 0 is the left-side argument A, input 1 the right-side B, output 0 the result.
    return initWithNames({"Left-Side Argument Input", "Right-Side Argument Input"}, {"Result Output"});
}

void BinaryLogicOperator::processSamples(float** inputs, float** outputs, int frames) {
    // The operator is read once per block with a relaxed load, so a change takes effect whole at a
    // block boundary; compare writes 1 or 0 for each sample.
    LogicOperatorKernel::compare(operator_.load(std::memory_order_relaxed), inputs[0], inputs[1], outputs[0], frames);
}

}  // namespace sarnox
