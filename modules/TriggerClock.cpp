// The trigger clock module: parameter, restarts and the block.
#include "modules/TriggerClock.h"

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

TriggerClock::TriggerClock() {
    setType("com.sarnox.TriggerClock");
    namePrefix_ = "TriggerClock";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, ActiveParameter, tr("Active"), false, ParameterWidget::Checkbox,
                                             true, ParameterCurve::Linear));
}

bool TriggerClock::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "# of samples between triggers");
    setChannelLongName(true, 1, "Reset Clock");
    setChannelLongName(false, 0, "Trigger Output");
    parameterChanged(-1);
    // This is set after parameterChanged(-1), so a restart is asked for whether or not "Active" is
    // on.
    reloadPending_.store(true, std::memory_order_relaxed);
    return true;
}

void TriggerClock::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == ActiveParameter) {
        bool active = false;
        if (Parameter* parameter = getParameter(ActiveParameter)) parameter->getBool(active);
        // The request is stored before active_, with release order. processSamples loads active_
        // with acquire first, so a block that sees the clock on also sees its restart. Switching
        // off leaves any request in place.
        if (active) reloadPending_.store(true, std::memory_order_release);
        active_.store(active, std::memory_order_release);
    }
}

void TriggerClock::clearOutputs() {
    Gizmol::clearOutputs();
    reloadPending_.store(true, std::memory_order_relaxed);
}

void TriggerClock::processSamples(float** inputs, float** outputs, int frames) {
    // Inactive blocks write nothing, so the output keeps the last active block's samples.
    if (!active_.load(std::memory_order_acquire)) return;
    // The request moves into the kernel's own flag, which its loop consumes at the first sample.
    if (reloadPending_.exchange(false, std::memory_order_acquire)) kernel_.reload = true;
    // With input 1 unlinked the kernel gets null and ignores resets.
    kernel_.process(inputs[0], linked_.has(1) ? inputs[1] : nullptr, outputs[0], frames);
}

}  // namespace sarnox
