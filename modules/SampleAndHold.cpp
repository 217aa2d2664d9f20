// The sample-and-hold module: parameter, channel names and the block.
#include "modules/SampleAndHold.h"

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

SampleAndHold::SampleAndHold() {
    setType("com.sarnox.SampleAndHold");
    namePrefix_ = "Sample and Hold";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    // Choice 0 to 2 with step 1. The label order matches the kernel's Rising, Falling and Either
    // values.
    Parameter* type = addParameter(std::make_unique<Parameter>(this, TriggerTypeParameter, tr("Trigger Type"), 0.0f,
                                                               ParameterWidget::Choice, true, "", 0, 0.0f, 2.0f, 1.0f,
                                                               ParameterCurve::Linear));
    type->setChoices({tr("Rising edge"), tr("Falling edge"), tr("Either edge")});
}

bool SampleAndHold::init() {
    if (!allocateChannels()) return false;
    // Input 1 is the one processSamples passes to the kernel as the trigger.
    setChannelLongName(true, 1, "Trigger Input");
    parameterChanged(-1);
    kernel_.lastSign = 1;
    // parameterChanged(-1) just raised this flag. Clearing it keeps the first block from setting
    // the last sign again, since it was set to +1 directly above.
    typeChosen_.store(false, std::memory_order_relaxed);
    kernel_.held = 0.0f;
    // Holding 0 and armed, a trigger already past its edge is sampled on the very first sample.
    kernel_.armed = true;
    return true;
}

void SampleAndHold::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == TriggerTypeParameter) {
        int type = 0;
        if (Parameter* parameter = getParameter(TriggerTypeParameter)) parameter->getInt(type);
        // Keeps the type within 0 to 2 even if the parameter reports otherwise; for example, 5
        // becomes 2 and -1 becomes 0.
        type_.store(type < 0 ? 0 : (type > 2 ? 2 : type), std::memory_order_relaxed);
        typeChosen_.store(true, std::memory_order_release);
    }
}

void SampleAndHold::processSamples(float** inputs, float** outputs, int frames) {
    // Consumes the flag once per choice. With the sign at +1, an "Either" trigger that is negative
    // on the next sample samples at once.
    if (typeChosen_.exchange(false, std::memory_order_acquire)) kernel_.lastSign = 1;
    kernel_.process(type_.load(std::memory_order_relaxed), inputs[0], inputs[1], outputs[0], frames);
}

}  // namespace sarnox
