// The exponential envelope module: parameter, channel names and the block.
#include "modules/ExpEnvelope.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

ExpEnvelope::ExpEnvelope() {
    setType("com.sarnox.ExpEnvelope");
    namePrefix_ = "Exponential Envelope";
    channelCounts_.sampleIn = 1;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    // "Decay" spans 0 to 999 ms and the kernel adds 1 ms, so the default 100 ms at 48 kHz gives
    // 101 × 48 = 4848 samples to fall to 1 %, a factor of about 0.99905.
    addParameter(std::make_unique<Parameter>(this, DecayParameter, tr("Decay"), 100.0f, ParameterWidget::Slider, true,
                                             "ms", 3, 0.0f, 999.0f, 0.1f, ParameterCurve::Linear));
}

bool ExpEnvelope::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Trigger Input");
    setChannelLongName(false, 0, "Envelope Output");
    setChannelLongName(false, 1, "Activity Gate");
    // A zero level keeps both outputs at 0 until the first non-zero trigger sample.
    kernel_.level = 0.0f;
    parameterChanged(-1);
    return true;
}

void ExpEnvelope::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == DecayParameter) {
        float decayMs = 0.0f;
        // Without the parameter, decayMs stays 0, which still gives a 1 ms decay (a factor of
        // about 0.908 at 48 kHz).
        if (Parameter* parameter = getParameter(DecayParameter)) parameter->getFloat(decayMs);
        factor_.store(ExpEnvelopeKernel::decayFactor(decayMs, StaticDSP::sampleRate), std::memory_order_relaxed);
    }
}

void ExpEnvelope::processSamples(float** inputs, float** outputs, int frames) {
    // The factor is read once per block, so a new "Decay" takes effect from the next block's first
    // sample.
    kernel_.process(inputs[0], factor_.load(std::memory_order_relaxed), outputs[0], outputs[1], frames);
}

}  // namespace sarnox
