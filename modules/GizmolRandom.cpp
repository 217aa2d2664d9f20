// The random generator module: parameter, channel names and the per-block call of the random kernel.
#include "modules/GizmolRandom.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

GizmolRandom::GizmolRandom() {
    setType("com.sarnox.Random");
    namePrefix_ = "Random";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, InterpolateParameter, tr("Interpolate between values"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
}

bool GizmolRandom::init() {
    if (!allocateChannels()) return false;
    // The upper end shown is the sample rate: the rate of new values may reach it.
    setChannelLongName(true, 0,
                       "Frequency Input (Hz) [0, " + formatFloat(StaticDSP::sampleRateF) + "]");
    setChannelLongName(true, 1, "Amplitude Input [0, 1]");
    parameterChanged(-1);
    kernel_.reset();
    return true;
}

void GizmolRandom::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == InterpolateParameter) {
        bool on = false;
        if (Parameter* parameter = getParameter(InterpolateParameter)) parameter->getBool(on);
        interpolate_.store(on, std::memory_order_relaxed);
    }
}

void GizmolRandom::clearOutputs() {
    Gizmol::clearOutputs();
    kernel_.reset();
}

void GizmolRandom::processSamples(float** inputs, float** outputs, int frames) {
    kernel_.process(interpolate_.load(std::memory_order_relaxed), inputs[0], inputs[1], outputs[0], frames,
                    StaticDSP::sampleRateF);
}

}  // namespace sarnox
