// The variable module: its output channel and the fill step.
#include "modules/Variable.h"

namespace sarnox {

Variable::Variable() : VariableModule(1.0f) {
    setType("com.sarnox.Variable");
    namePrefix_ = "Variable";
    channelCounts_.sampleOut = 1;
}

void Variable::processSamples(float**, float** outputs, int frames) { fillSamples(outputs[0], frames); }

}  // namespace sarnox
