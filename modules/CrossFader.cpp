// The cross-fader module: parameter, value text and the per-block equal-power fade.
#include "modules/CrossFader.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/GainRampKernel.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

CrossFader::CrossFader() {
    setType("com.sarnox.CrossFader");
    namePrefix_ = "CrossFader";
    channelCounts_.sampleIn = 4;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    // The fader is an angle from 0 to pi/2 with a default of pi/4; the pointer is kept so that
    // each block reads it without a lookup.
    fader_ = addParameter(std::make_unique<Parameter>(this, FaderParameter, tr("Fader"), StaticDSP::quarterPiF,
                                                      ParameterWidget::Slider, true, "", 3, 0.0f, StaticDSP::halfPiF,
                                                      0.1f, ParameterCurve::Linear));
}

// Nothing is cached from the parameters, so init() only allocates the channels.
bool CrossFader::init() { return allocateChannels(); }

std::string CrossFader::getValueText(const Parameter& parameter) const {
    if (parameter.getId() != FaderParameter) return "";
    float angle = 0.0f;
    parameter.getFloat(angle);
    // Only the exact angles 0, pi/4 and pi/2 get words; any other angle, even one close to them,
    // shows as a number with six decimals.
    if (angle == 0.0f) return tr("Left Signal");
    if (angle == StaticDSP::quarterPiF) return tr("Both Signals");
    if (angle == StaticDSP::halfPiF) return tr("Right Signal");
    return formatFixed(angle, 6);
}

void CrossFader::processSamples(float** inputs, float** outputs, int frames) {
    float angle = 0.0f;
    fader_->getFloat(angle);
    const PanLaw law = PanLaw::forAngle(angle);
    const double first = law.left, second = law.right;
    // Inputs 0 and 1 form the first stereo pair, and inputs 2 and 3 the second. The first pair is
    // scaled by the law's left gain and the second by its right gain, summed per side in double.
    const float *a0 = inputs[0], *a1 = inputs[1], *b0 = inputs[2], *b1 = inputs[3];
    float* left = outputs[0];
    float* right = outputs[1];
    for (int i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(a0[i] * first + b0[i] * second);
        right[i] = static_cast<float>(a1[i] * first + b1[i] * second);
    }
}

}  // namespace sarnox
