// The frequency logic gate: channels and the per-frame selection of bin pairs.
#include "modules/FrequencyLogicGate.h"

#include "modules/LogicOperatorKernel.h"

namespace sarnox {

FrequencyLogicGate::FrequencyLogicGate() {
    setType("com.sarnox.FrequencyLogicGate");
    namePrefix_ = "Frequency Logic Gate";
    channelCounts_.frequencyIn = 4;
    channelCounts_.magnitudeIn = 2;
    channelCounts_.frequencyOut = 1;
    channelCounts_.magnitudeOut = 1;
}

bool FrequencyLogicGate::init() {
    // Channel ids run over the frequency channels first, then the magnitude channels.
    return initWithNames({"Left-Side Argument Input", "Right-Side Argument Input", "Value for True Input",
                          "Value for False Input", "Value for True Input", "Value for False Input"},
                         {"Result Output", "Result Output"});
}

// The operator is read once per block, so a change lands at the next block and every frame of this
// block uses the same one.
void FrequencyLogicGate::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    float*** magnitudesIn = getMagnitudeInputs();
    float*** magnitudesOut = getMagnitudeOutputs();
    const int op = operator_.load(std::memory_order_relaxed);
    // The frame count comes from the module, while frameLength is the number of bins in each
    // frame.
    const int frames = getFramesPerBlock();
    for (int f = 0; f < frames; ++f) {
        // Each frame compares A (input 0) with B (input 1), then writes either the true pair
        // (frequency 2, magnitude 0) or the false pair (frequency 3, magnitude 1) into both
        // outputs.
        LogicOperatorKernel::selectPairs(op, inputs[0][f], inputs[1][f], inputs[2][f], inputs[3][f],
                                         magnitudesIn[0][f], magnitudesIn[1][f], outputs[0][f], magnitudesOut[0][f],
                                         frameLength);
    }
}

}  // namespace sarnox
