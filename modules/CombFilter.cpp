// The comb filter module: parameters, channel names, the ring's set-up and the per-block call of the kernel.
#include "modules/CombFilter.h"

#include <utility>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

/// A parameter value in [0, 1]; NaN reads as 0.
float unitValue(const Gizmol& module, int id) {
    float value = 0.0f;
    if (Parameter* parameter = module.getParameter(id)) parameter->getFloat(value);
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

}  // namespace

CombFilter::CombFilter() {
    setType("com.sarnox.CombFilter");
    namePrefix_ = "Comb Filter";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, FeedbackParameter, tr("Feedback"), 0.5f, ParameterWidget::Slider,
                                             true, "%", 3, 0.0f, 1.0f, 0.1f, ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, DampeningParameter, tr("Dampening"), 0.5f, ParameterWidget::Slider,
                                             true, "%", 3, 0.0f, 1.0f, 0.1f, ParameterCurve::Linear));
}

bool CombFilter::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 1, "delay time (ms) [0, 1000]");
    parameterChanged(-1);
    // Prepare the ring off the lock, swap it in under it, free the old one after.
    CombFilterKernel fresh;
    fresh.prepare(StaticDSP::sampleRate);
    {
        EngineLockGuard guard;
        std::swap(kernel_, fresh);
    }
    return true;
}

void CombFilter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == FeedbackParameter)
        feedback_.store(unitValue(*this, FeedbackParameter), std::memory_order_relaxed);
    if (id == -1 || id == DampeningParameter)
        damp_.store(unitValue(*this, DampeningParameter), std::memory_order_relaxed);
}

void CombFilter::resetState() { kernel_.clearRing(); }

void CombFilter::processSamples(float** inputs, float** outputs, int frames) {
    kernel_.process(inputs[0], inputs[1], outputs[0], frames, feedback_.load(std::memory_order_relaxed),
                    damp_.load(std::memory_order_relaxed));
}

}  // namespace sarnox
