// The spectral cross-fader: the parameter and the two mixing laws.
#include "modules/fft/FftCrossFader.h"

#include <cmath>

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

SpectralCrossFader::SpectralCrossFader() {
    setType("com.sarnox.SpectralCrossFader");
    namePrefix_ = "Spectral CrossFader";
    channelCounts_.magnitudeIn = 2;
    channelCounts_.magnitudeOut = 1;
    channelCounts_.frequencyIn = 2;
    channelCounts_.frequencyOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, FaderParameter, tr("Fader"), 0.5f, ParameterWidget::Slider, true, "",
                                             3, 0.0f, 1.0f, 0.1f, ParameterCurve::Linear));
}

bool SpectralCrossFader::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

// c and s come from the caller once per block; with c² + s² = 1 the summed power of two
// uncorrelated inputs stays level.
void SpectralCrossFader::mixPower(float c, float s, const float* a, const float* b, float* out, int n) {
    for (int j = 0; j < n; ++j) out[j] = c * a[j] + s * b[j];
}

void SpectralCrossFader::mixLinear(float x, const float* a, const float* b, float* out, int n) {
    const float keep = 1.0f - x;
    for (int j = 0; j < n; ++j) out[j] = keep * a[j] + x * b[j];
}

// Reads the parameter on each call, 0.5 when it is missing.
float SpectralCrossFader::fader() const {
    float x = 0.5f;
    if (Parameter* parameter = getParameter(FaderParameter)) parameter->getFloat(x);
    // The negated test sends NaN as well as negatives to 0.
    if (!(x > 0.0f)) return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

void SpectralCrossFader::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    // x = 0.5 gives an angle of pi/4 and c = s = 0.7071.
    const float angle = fader() * StaticDSP::halfPiF;
    // Computed in double, then narrowed to float.
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    // The fader is read once before the loop, so every frame of the block gets the same weights.
    for (int f = 0; f < getFramesPerBlock(); ++f)
        mixPower(c, s, inputs[0][f], inputs[1][f], outputs[0][f], frameLength);
}

void SpectralCrossFader::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    // Frequencies mix linearly: x = 0.25 between 400 Hz and 800 Hz gives 500 Hz.
    const float x = fader();
    for (int f = 0; f < getFramesPerBlock(); ++f) mixLinear(x, inputs[0][f], inputs[1][f], outputs[0][f], frameLength);
}

}  // namespace sarnox
