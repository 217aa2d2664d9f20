// The allpass filter module: parameter, channel names, the ring's set-up and the per-block call of the kernel.
#include "modules/AllpassFilter.h"

#include <utility>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

AllpassFilter::AllpassFilter() {
    setType("com.sarnox.AllpassFilter");
    namePrefix_ = "Allpass Filter";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, CoefficientParameter, tr("Allpass coeficient"), 0.5f,
                                             ParameterWidget::Slider, true, "%", 3, 0.0f, 1.0f, 0.1f,
                                             ParameterCurve::Linear));
}

bool AllpassFilter::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 1, "delay time (ms) [0, 1000]");
    parameterChanged(-1);
    // Prepare the ring off the lock, swap it in under it, free the old one after.
    AllpassFilterKernel fresh;
    fresh.prepare(StaticDSP::sampleRate);
    {
        EngineLockGuard guard;
        std::swap(kernel_, fresh);
    }
    return true;
}

void AllpassFilter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == CoefficientParameter) {
        float value = 0.0f;
        if (Parameter* parameter = getParameter(CoefficientParameter)) parameter->getFloat(value);
        coefficient_.store(value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f, std::memory_order_relaxed);
    }
}

void AllpassFilter::resetState() { kernel_.clearRing(); }

void AllpassFilter::processSamples(float** inputs, float** outputs, int frames) {
    kernel_.process(inputs[0], inputs[1], outputs[0], frames, coefficient_.load(std::memory_order_relaxed));
}

}  // namespace sarnox
