// The basic exponential envelope module: channel names, the per-block decay time and the block.
#include "modules/BasicExpEnvelope.h"

#include <cmath>

#include "engine/StaticDSP.h"

namespace sarnox {

BasicExpEnvelope::BasicExpEnvelope() {
    setType("com.sarnox.BasicExpEnvelope");
    namePrefix_ = "Basic Exponential Envelope";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::None;
}

bool BasicExpEnvelope::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Trigger Input");
    setChannelLongName(true, 1, "Decay Time (ms) [0,...]");
    setChannelLongName(false, 0, "Envelope Output");
    setChannelLongName(false, 1, "Activity Gate");
    kernel_.level = 0.0f;
    decayMs_ = 0.0f;
    // The factor is computed for the same time of 0 that decayMs_ holds, so a first block with a 0
    // ms input skips the recompute and still finds a matching factor.
    factor_ = ExpEnvelopeKernel::decayFactor(0.0, StaticDSP::sampleRate);
    parameterChanged(-1);
    return true;
}

void BasicExpEnvelope::processSamples(float** inputs, float** outputs, int frames) {
    // The decay time is sampled only at the block's first frame, with the sign dropped, so -50 and
    // 50 both give 50 ms; a NaN stays NaN through fabs and is caught by the next check.
    const float decayMs = std::fabs(inputs[1][0]);
    // An unchanged time skips the factor computation; a NaN keeps both the previous time and its
    // factor.
    if (!std::isnan(decayMs) && decayMs != decayMs_) {
        decayMs_ = decayMs;
        factor_ = ExpEnvelopeKernel::decayFactor(decayMs, StaticDSP::sampleRate);
    }
    kernel_.process(inputs[0], factor_, outputs[0], outputs[1], frames);
}

}  // namespace sarnox
