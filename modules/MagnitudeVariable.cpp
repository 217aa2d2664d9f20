// The magnitude variable module: its output channel and the fill step.
#include "modules/MagnitudeVariable.h"

namespace sarnox {

MagnitudeVariable::MagnitudeVariable() : VariableModule(1.0f) {
    setType("com.sarnox.MagnitudeVariable");
    namePrefix_ = "Magnitude Variable";
    channelCounts_.magnitudeOut = 1;
}

void MagnitudeVariable::processMagnitudes(float***, float*** outputs, int frameLength) {
    fillFrames(outputs[0], frameLength);
}

}  // namespace sarnox
