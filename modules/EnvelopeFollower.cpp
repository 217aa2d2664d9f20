// The envelope follower module: parameters, factors and the block.
#include "modules/EnvelopeFollower.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

EnvelopeFollower::EnvelopeFollower() {
    setType("com.sarnox.EnvelopeFollower");
    namePrefix_ = "Envelope Follower";
    channelCounts_.sampleIn = 1;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    // Attack and Release share the same default of 500 ms and the range 1 to 1000 ms.
    addParameter(std::make_unique<Parameter>(this, AttackParameter, tr("Attack"), 500.0f, ParameterWidget::Slider,
                                             true, "ms", 3, 1.0f, 1000.0f, 0.1f, ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, ReleaseParameter, tr("Release"), 500.0f, ParameterWidget::Slider,
                                             true, "ms", 3, 1.0f, 1000.0f, 0.1f, ParameterCurve::Linear));
}

bool EnvelopeFollower::init() {
    if (!allocateChannels()) return false;
    // The envelope starts at 0, so the follower rises from silence.
    kernel_.envelope = 0.0f;
    parameterChanged(-1);
    return true;
}

// ms stays 0 when the parameter is missing. The kernel's factor is computed from
// StaticDSP::sampleRate, not from the float copy.
float EnvelopeFollower::factorOf(int id) const {
    float ms = 0.0f;
    if (Parameter* parameter = getParameter(id)) parameter->getFloat(ms);
    return EnvelopeFollowerKernel::factor(ms, StaticDSP::sampleRate);
}

void EnvelopeFollower::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // An id of -1 recomputes both factors; any other id recomputes only the factor of the changed
    // parameter.
    if (id == -1 || id == AttackParameter) attackFactor_.store(factorOf(AttackParameter), std::memory_order_relaxed);
    if (id == -1 || id == ReleaseParameter) releaseFactor_.store(factorOf(ReleaseParameter), std::memory_order_relaxed);
}

void EnvelopeFollower::clearOutputs() {
    Gizmol::clearOutputs();
    // Resetting the envelope with the outputs means the next block restarts from 0 instead of the
    // last level.
    kernel_.envelope = 0.0f;
}

void EnvelopeFollower::processSamples(float** inputs, float** outputs, int frames) {
    // Both factors are loaded once per block, so a change takes effect from the next block.
    kernel_.process(inputs[0], attackFactor_.load(std::memory_order_relaxed),
                    releaseFactor_.load(std::memory_order_relaxed), outputs[0], outputs[1], frames);
}

}  // namespace sarnox
