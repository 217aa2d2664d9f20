// The spectral stretcher: the parameter and the per-frame smoothing.
#include "modules/fft/FftStretcher.h"

#include "engine/Parameter.h"
#include "modules/fft/FftStretchKernel.h"
#include "platform/Translation.h"

namespace sarnox {

// Stretch defaults to 1, which keeps every value and passes the frame unchanged.
SpectralStretcher::SpectralStretcher(SpectralStream stream, const char* typeId, const char* namePrefix)
    : stream_(stream) {
    setType(typeId);
    namePrefix_ = namePrefix;
    channelCounts_ = spectralChannelCounts(stream, 1, 1);
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, StretchParameter, tr("Stretch"), 1.0f, ParameterWidget::Slider, true,
                                             "x", 3, 0.0f, 1.0f, 0.1f, ParameterCurve::Linear));
}

// parameterChanged(-1) loads stretch_ before any block runs.
bool SpectralStretcher::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void SpectralStretcher::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // Other ids leave stretch_ alone; -1 refreshes it.
    if (id != -1 && id != StretchParameter) return;
    float value = 1.0f;
    // A missing parameter falls back to 1, a pass-through.
    if (Parameter* parameter = getParameter(StretchParameter)) parameter->getFloat(value);
    stretch_.store(value, std::memory_order_relaxed);
}

void SpectralStretcher::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    // Only the call that matches stream_ stretches; the call for the other stream kind does
    // nothing.
    if (stream_ == SpectralStream::Magnitudes) stretch(inputs[0], outputs[0], frameLength);
}

void SpectralStretcher::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    if (stream_ == SpectralStream::Frequencies) stretch(inputs[0], outputs[0], frameLength);
}

void SpectralStretcher::stretch(float** inputs, float** outputs, int frameLength) {
    // kept is worked out once per block: for 512 values a stretch of 0.25 keeps 128, so run()
    // draws lines over k = 4 values, and 0 keeps 1, one line across the frame.
    const int kept = SpectralStretchKernel::keptValues(stretch_.load(std::memory_order_relaxed), frameLength);
    for (int f = 0; f < getFramesPerBlock(); ++f) SpectralStretchKernel::run(inputs[f], outputs[f], frameLength, kept);
}

}  // namespace sarnox
