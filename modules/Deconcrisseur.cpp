// The Deconcrisseur module: parameters and the per-block call of the reducer kernel.
#include "modules/Deconcrisseur.h"

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

Deconcrisseur::Deconcrisseur() {
    setType("com.sarnox.Deconcrisseur");
    namePrefix_ = "Deconcrisseur";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    // With the default of 1 the hold length N is 0, so every sample is taken.
    addParameter(std::make_unique<Parameter>(this, SampleRateParameter, tr("Sample Rate"), 1.0f,
                                             ParameterWidget::Slider, true, "", 3, 0.0f, 1.0f, 0.1f,
                                             ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, BitDepthParameter, tr("Bit Depth"), 1.0f, ParameterWidget::Slider,
                                             true, "", 3, 0.0f, 1.0f, 0.1f, ParameterCurve::Linear));
}

bool Deconcrisseur::init() {
    if (!allocateChannels()) return false;
    // Zeroing the counter and both held values empties the hold, so output starts from fresh
    // input.
    kernel_.counter = 0;
    kernel_.held0 = 0.0f;
    kernel_.held1 = 0.0f;
    parameterChanged(-1);
    // The values just stored are copied straight into the kernel, so the first block starts with
    // them; setSteps runs here unconditionally.
    kernel_.holdLength = holdLength_.load(std::memory_order_relaxed);
    kernel_.setSteps(steps_.load(std::memory_order_relaxed));
    return true;
}

void Deconcrisseur::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    float amount = 1.0f;
    // The id is not checked, so both parameters are recomputed on every change. amount stays 1,
    // full rate and full depth, when a parameter is missing.
    if (Parameter* parameter = getParameter(SampleRateParameter)) parameter->getFloat(amount);
    holdLength_.store(SampleRateBitReducerKernel::holdLengthFor(amount), std::memory_order_relaxed);
    amount = 1.0f;
    if (Parameter* parameter = getParameter(BitDepthParameter)) parameter->getFloat(amount);
    steps_.store(SampleRateBitReducerKernel::stepsFor(amount), std::memory_order_relaxed);
}

void Deconcrisseur::processSamples(float** inputs, float** outputs, int frames) {
    const int steps = steps_.load(std::memory_order_relaxed);
    // The hold length is assigned on every block.
    kernel_.holdLength = holdLength_.load(std::memory_order_relaxed);
    // setSteps is called only when the stored step count differs from the kernel's current one.
    if (steps != kernel_.steps) kernel_.setSteps(steps);
    kernel_.process(inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

}  // namespace sarnox
