// The stereo gain module: parameter, value text and the per-block ramp.
#include "modules/Gain.h"

#include "engine/DspConversions.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

Gain::Gain() {
    setType("com.sarnox.Gain");
    namePrefix_ = "Gain";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, AmplitudeParameter, tr("Amplitude"), 0.68129206f,
                                             ParameterWidget::Slider, true, "dB", 3, 0.0f, 3.1622777f, 0.1f,
                                             ParameterCurve::Gain10dB));
}

bool Gain::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    ramp_.current = 0.0f;
    return true;
}

void Gain::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == AmplitudeParameter) {
        float value = 0.0f;
        if (Parameter* parameter = getParameter(AmplitudeParameter)) parameter->getFloat(value);
        target_.store(value, std::memory_order_relaxed);
    }
}

std::string Gain::getValueText(const Parameter& parameter) const {
    return gainToText(target_.load(std::memory_order_relaxed));
}

void Gain::processSamples(float** inputs, float** outputs, int frames) {
    const float target = target_.load(std::memory_order_relaxed);
    ramp_.beginBlock(target, StaticDSP::inverseBufferSize);
    ramp_.processStereo(inputs[0], inputs[1], outputs[0], outputs[1], frames);
    ramp_.endBlock(target);
}

}  // namespace sarnox
