// The FIR module: parameter and the per-block call of the Hilbert kernel.
#include "modules/FIR.h"

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

FIR::FIR() {
    setType("com.sarnox.FIR");
    namePrefix_ = "FIR";
    channelCounts_.sampleIn = 1;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    Parameter* slot =
        addParameter(std::make_unique<Parameter>(this, FirParameter, tr("FIR"), 0.0f, ParameterWidget::Choice, true, "",
                                                 0, 0.0f, 3.0f, 1.0f, ParameterCurve::Linear));
    // Four labels for the indices 0 to 3 that the range and the step of 1 allow, in that order.
    slot->setChoices({tr("Hilbert Transform"), tr("Empty Slot 1"), tr("Empty Slot 2"), tr("Empty Slot 3")});
}

bool FIR::init() {
    if (!allocateChannels()) return false;
    // Zeroed history means the first block starts as if silence had come before it.
    kernel_.reset();
    parameterChanged(-1);
    return true;
}

void FIR::clearOutputs() {
    Gizmol::clearOutputs();
    // The history is zeroed along with the outputs, so samples from before the clear never reach
    // later output.
    kernel_.reset();
}

void FIR::processSamples(float** inputs, float** outputs, int frames) {
    kernel_.process(inputs[0], outputs[0], frames);
}

}  // namespace sarnox
