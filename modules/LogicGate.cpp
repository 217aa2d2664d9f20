// The logic gate module: channels and the per-block selection loop.
#include "modules/LogicGate.h"

#include "modules/LogicOperatorKernel.h"

namespace sarnox {

// Four sample inputs and one output; init names exactly four inputs, and processSamples reads
// inputs[0] to inputs[3] in that order.
LogicGate::LogicGate() {
    setType("com.sarnox.LogicGate");
    namePrefix_ = "Logic Gate";
    channelCounts_.sampleIn = 4;
    channelCounts_.sampleOut = 1;
}

bool LogicGate::init() {
    return initWithNames({"Left-Side Argument Input", "Right-Side Argument Input", "Value for True Input",
                          "Value for False Input"},
                         {"Result Output"});
}

void LogicGate::processSamples(float** inputs, float** outputs, int frames) {
    // The operator is read once per block, so a change made mid-block applies from the next block;
    // each sample then takes input 2 or input 3.
    LogicOperatorKernel::select(operator_.load(std::memory_order_relaxed), inputs[0], inputs[1], inputs[2], inputs[3],
                                outputs[0], frames);
}

}  // namespace sarnox
