// The magnitude scaler: the parameter and the per-frame product.
#include "modules/fft/MagnitudeScaler.h"

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

MagnitudeScaler::MagnitudeScaler() {
    setType("com.sarnox.MagnitudeScaler");
    namePrefix_ = "Magnitude Scaler";
    channelCounts_.magnitudeIn = 1;
    channelCounts_.magnitudeOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, ScaleParameter, tr("Scale"), 1.0f, ParameterWidget::Slider, true,
                                             "x", 3, 0.0f, 2.0f, 0.1f, ParameterCurve::Linear));
}

// A failed allocation returns false; otherwise parameterChanged(-1) is called.
bool MagnitudeScaler::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

// For example, scale 0.5 turns {2, 4} into {1, 2}, and scale 0 silences the frame.
void MagnitudeScaler::scaleFrame(float scale, const float* in, float* out, int n) {
    for (int j = 0; j < n; ++j) out[j] = scale * in[j];
}

void MagnitudeScaler::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    float scale = 1.0f;
    // The factor is read from the parameter at the start of every block rather than cached; if the
    // parameter cannot be found, it stays 1.
    if (Parameter* parameter = getParameter(ScaleParameter)) parameter->getFloat(scale);
    for (int f = 0; f < getFramesPerBlock(); ++f) scaleFrame(scale, inputs[0][f], outputs[0][f], frameLength);
}

}  // namespace sarnox
