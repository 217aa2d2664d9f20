// The spectral gate: bounds and the per-block glide.
#include "modules/fft/FftGate.h"

#include <cmath>

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

// Bound 1 starts at 0 and Bound 2 at default2, both over 0 .. top in steps of 0.1; the channel
// counts come only from the stream kind, one input and one output.
SpectralGate::SpectralGate(SpectralStream stream, const char* typeId, const char* namePrefix, float top, float default2,
                           const char* unit)
    : stream_(stream) {
    setType(typeId);
    namePrefix_ = namePrefix;
    channelCounts_ = spectralChannelCounts(stream, 1, 1);
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, Bound1Parameter, tr("Bound 1"), 0.0f, ParameterWidget::Slider, true,
                                             unit, 3, 0.0f, top, 0.1f, ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, Bound2Parameter, tr("Bound 2"), default2, ParameterWidget::Slider,
                                             true, unit, 3, 0.0f, top, 0.1f, ParameterCurve::Linear));
}

bool SpectralGate::init() {
    if (!allocateChannels()) return false;
    // Applies every parameter first; the kernel bounds are then zeroed so the first block glides
    // from 0 up to the parameters.
    parameterChanged(-1);
    kernel_.first = 0.0f;
    kernel_.second = 0.0f;
    return true;
}

void SpectralGate::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    // Only the call that matches stream_ gates; the call for the other stream kind does nothing.
    if (stream_ == SpectralStream::Magnitudes) gate(inputs[0], outputs[0], frameLength);
}

void SpectralGate::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    if (stream_ == SpectralStream::Frequencies) gate(inputs[0], outputs[0], frameLength);
}

void SpectralGate::gate(float** inputs, float** outputs, int frameLength) {
    float b1 = 0.0f, b2 = 0.0f;
    // A missing parameter leaves its bound at 0.
    if (Parameter* parameter = getParameter(Bound1Parameter)) parameter->getFloat(b1);
    if (Parameter* parameter = getParameter(Bound2Parameter)) parameter->getFloat(b2);
    const int frames = getFramesPerBlock();
    // The glide spans every value of the block, so the bounds land on the parameters at its end.
    const float values = static_cast<float>(frames) * static_cast<float>(frameLength > 0 ? frameLength : 1);
    const float step1 = (b1 - kernel_.first) / values;
    const float step2 = (b2 - kernel_.second) / values;
    for (int f = 0; f < frames; ++f) kernel_.run(inputs[f], outputs[f], frameLength, step1, step2);
    // Land exactly (the sum of the steps rounds) and never keep a non-finite bound.
    kernel_.first = std::isfinite(b1) ? b1 : 0.0f;
    kernel_.second = std::isfinite(b2) ? b2 : 0.0f;
}

}  // namespace sarnox
