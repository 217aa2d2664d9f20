// The frequency variable module: its output channel and the fill step.
#include "modules/FrequencyVariable.h"

namespace sarnox {

FrequencyVariable::FrequencyVariable() : VariableModule(10000.0f) {
    setType("com.sarnox.FrequencyVariable");
    namePrefix_ = "Frequency Variable";
    channelCounts_.frequencyOut = 1;
}

void FrequencyVariable::processFrequencies(float***, float*** outputs, int frameLength) {
    fillFrames(outputs[0], frameLength);
}

}  // namespace sarnox
