// The pitch scaler: parameter and the per-frame transposition.
#include "modules/fft/FrequencyScaler.h"

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

FrequencyScaler::FrequencyScaler() {
    setType("com.sarnox.PitchScaler");
    namePrefix_ = "Pitch Scaler";
    channelCounts_.frequencyIn = 1;
    channelCounts_.frequencyOut = 1;
    channelCounts_.magnitudeIn = 1;
    channelCounts_.magnitudeOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, ScaleParameter, tr("Scale"), 1.0f, ParameterWidget::Slider, true,
                                             "x", 3, 0.0f, 2.0f, 0.1f, ParameterCurve::Linear));
}

bool FrequencyScaler::init() {
    if (!allocateChannels()) return false;
    // The scale is cleared, then parameterChanged(-1) stores the parameter's value, or 1 if the
    // parameter cannot be found.
    scale_.store(0.0f, std::memory_order_relaxed);
    parameterChanged(-1);
    return true;
}

void FrequencyScaler::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // Ids other than -1 and ScaleParameter leave the cached scale as it is.
    if (id != -1 && id != ScaleParameter) return;
    float scale = 1.0f;
    if (Parameter* parameter = getParameter(ScaleParameter)) parameter->getFloat(scale);
    scale_.store(scale, std::memory_order_relaxed);
}

void FrequencyScaler::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    PitchScaleKernel kernel;
    // The scale is loaded once, so every frame of the block is transposed by the same amount even
    // if the parameter moves during the block.
    kernel.setScale(scale_.load(std::memory_order_relaxed));
    // Magnitudes come from the first magnitude input and go to the first magnitude output, paired
    // frame by frame with the frequency frames.
    float** magnitudesIn = getMagnitudeInputs()[0];
    float** magnitudesOut = getMagnitudeOutputs()[0];
    for (int f = 0; f < getFramesPerBlock(); ++f)
        kernel.run(inputs[0][f], magnitudesIn[f], outputs[0][f], magnitudesOut[f], frameLength);
}

}  // namespace sarnox
