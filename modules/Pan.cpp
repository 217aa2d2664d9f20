// The pan module: parameter and the per-block constant-power spread.
#include "modules/Pan.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/GainRampKernel.h"
#include "platform/Translation.h"

namespace sarnox {

Pan::Pan() {
    setType("com.sarnox.Pan");
    namePrefix_ = "Pan";
    channelCounts_.sampleIn = 1;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    // The returned pointer is kept so processSamples can read the angle. The range runs from 0 to
    // π/2 and the default is π/4, the centre.
    pan_ = addParameter(std::make_unique<Parameter>(this, PanParameter, tr("Pan"), StaticDSP::quarterPiF,
                                                    ParameterWidget::Slider, true, "", 3, 0.0f, StaticDSP::halfPiF,
                                                    0.1f, ParameterCurve::Linear));
}

bool Pan::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void Pan::processSamples(float** inputs, float** outputs, int frames) {
    float angle = 0.0f;
    // Read once per block. The two gains stay fixed for the whole block, so a change of angle
    // lands as a step at the next block boundary.
    pan_->getFloat(angle);
    const PanLaw law = PanLaw::forAngle(angle);
    const float* in = inputs[0];
    float* left = outputs[0];
    float* right = outputs[1];
    // For example, at the centre angle π/4 both cos and sin are about 0.7071, so an input of 1.0
    // gives about 0.7071 on each output.
    for (int i = 0; i < frames; ++i) {
        left[i] = in[i] * law.left;
        right[i] = in[i] * law.right;
    }
}

}  // namespace sarnox
