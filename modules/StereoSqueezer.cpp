// The stereo squeezer module: parameter and the per-block call of the width kernel.
#include "modules/StereoSqueezer.h"

#include "engine/Parameter.h"
#include "modules/StereoWidthKernel.h"
#include "platform/Translation.h"

namespace sarnox {

// Gives a width default of 1.0, matching width_'s initial value, so the image is unchanged until
// the parameter is moved.
StereoSqueezer::StereoSqueezer() {
    setType("com.sarnox.StereoSqueezer");
    namePrefix_ = "Stereo Squeezer";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, WidthParameter, tr("Width"), 1.0f, ParameterWidget::Slider, true, "",
                                             3, 0.0f, 1.0f, 0.1f, ParameterCurve::Linear));
}

bool StereoSqueezer::init() {
    if (!allocateChannels()) return false;
    // Passing -1 applies every parameter, so width_ holds the stored Width before the first block
    // runs.
    parameterChanged(-1);
    return true;
}

void StereoSqueezer::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == WidthParameter) {
        float width = 1.0f;
        // If the lookup returns null, width stays at 1 and the image passes unchanged.
        if (Parameter* parameter = getParameter(WidthParameter)) parameter->getFloat(width);
        // A relaxed store is enough because processSamples reads the value once per block, so a
        // new width takes effect from the next block.
        width_.store(width, std::memory_order_relaxed);
    }
}

void StereoSqueezer::processSamples(float** inputs, float** outputs, int frames) {
    // forWidth clamps the width into [0, 1]. For example, a width of 0.4 gives a direct gain of
    // 0.7 and a cross gain of 0.3.
    StereoWidthKernel::forWidth(width_.load(std::memory_order_relaxed))
        .process(inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

}  // namespace sarnox
