// The magnitude logic gate: channels and the per-frame selection of bin pairs.
#include "modules/MagnitudeLogicGate.h"

#include "modules/LogicOperatorKernel.h"

namespace sarnox {

MagnitudeLogicGate::MagnitudeLogicGate() {
    setType("com.sarnox.MagnitudeLogicGate");
    namePrefix_ = "Magnitude Logic Gate";
    channelCounts_.frequencyIn = 2;
    channelCounts_.magnitudeIn = 4;
    channelCounts_.frequencyOut = 1;
    channelCounts_.magnitudeOut = 1;
}

bool MagnitudeLogicGate::init() {
    // Channel ids run over the frequency channels first, then the magnitude channels.
    return initWithNames({"Value for True Input", "Value for False Input", "Left-Side Argument Input",
                          "Right-Side Argument Input", "Value for True Input", "Value for False Input"},
                         {"Result Output", "Result Output"});
}

// Buffers are indexed [channel][frame][bin]; frameLength is the number of bins in each frame, and
// getFramesPerBlock gives how many frames each block carries.
void MagnitudeLogicGate::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    float*** frequenciesIn = getFrequencyInputs();
    float*** frequenciesOut = getFrequencyOutputs();
    // Read once, so every frame of the block uses the same test even if the parameter changes
    // meanwhile.
    const int op = operator_.load(std::memory_order_relaxed);
    const int frames = getFramesPerBlock();
    for (int f = 0; f < frames; ++f) {
        // Magnitude inputs 0 and 1 are compared; magnitude inputs 2 and 3 supply the magnitude and
        // frequency inputs 0 and 1 the frequency, both chosen by one test per bin, so the
        // frequency output is filled here and not in a frequency step.
        LogicOperatorKernel::selectPairs(op, inputs[0][f], inputs[1][f], inputs[2][f], inputs[3][f],
                                         frequenciesIn[0][f], frequenciesIn[1][f], outputs[0][f],
                                         frequenciesOut[0][f], frameLength);
    }
}

}  // namespace sarnox
