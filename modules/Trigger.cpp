// The trigger module: parameters, the pending pulse and the block.
#include "modules/Trigger.h"

#include <algorithm>

#include "engine/Parameter.h"
#include "engine/SyncInfo.h"
#include "platform/Translation.h"

namespace sarnox {

// "Trigger at" is a choice over 0..2 starting at Manual only, and "Send Trigger" is a button over
// 0..1. FollowsTempo marks the module as following a tempo source, which bar mode reads.
Trigger::Trigger() {
    setType("com.sarnox.Trigger");
    namePrefix_ = "Trigger";
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    capabilities_ |= GizmolCapability::FollowsTempo;
    Parameter* mode = addParameter(std::make_unique<Parameter>(this, TriggerAtParameter, tr("Trigger at"), 0.0f,
                                                               ParameterWidget::Choice, true, "", 0, 0.0f, 2.0f, 1.0f,
                                                               ParameterCurve::Linear));
    // The labels follow the Mode order, so choice 2 is BarStart.
    mode->setChoices({tr("Manual only"), tr("Play signal"), tr("Start of each mesure")});
    addParameter(std::make_unique<Parameter>(this, SendTriggerParameter, tr("Send Trigger"), 0.0f,
                                             ParameterWidget::Button, true, "", 0, 0.0f, 1.0f, 1.0f,
                                             ParameterCurve::Linear));
}

bool Trigger::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(false, 0, "Trigger Output");
    pending_.store(0, std::memory_order_relaxed);
    parameterChanged(-1);
    return true;
}

void Trigger::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == TriggerAtParameter) {
        int mode = 0;
        if (Parameter* parameter = getParameter(TriggerAtParameter)) parameter->getInt(mode);
        mode_.store(mode, std::memory_order_relaxed);
    }
    // Any call for the button's id asks for a pulse, whatever value the button holds; position 1
    // means sample 0 of the next block.
    if (id == SendTriggerParameter) pending_.store(1, std::memory_order_relaxed);
}

void Trigger::resetState() {
    if (mode_.load(std::memory_order_relaxed) == PlaySignal) pending_.store(1, std::memory_order_relaxed);
}

void Trigger::processSamples(float**, float** outputs, int frames) {
    // exchange takes and clears the request in one step, so a request stored afterwards waits for
    // the next block.
    int position = pending_.exchange(0, std::memory_order_relaxed);
    if (mode_.load(std::memory_order_relaxed) == BarStart) {
        const SyncInfo* info = getSyncSource() ? getSyncInfo() : nullptr;
        if (!info) {
            position = 0;
        } else if (info->samplesToNextBar < frames) {
            position = info->samplesToNextBar >= 0 ? info->samplesToNextBar + 1 : 0;
        }
    }
    float* out = outputs[0];
    std::fill(out, out + frames, 0.0f);
    // Positions past the block are dropped, and a block holds at most one pulse.
    if (position > 0 && position <= frames) out[position - 1] = 1.0f;
}

}  // namespace sarnox
