// The clip module: parameters, bounds and the block.
#include "modules/Clip.h"

#include "engine/Parameter.h"
#include "modules/ClipKernel.h"
#include "platform/Translation.h"

namespace sarnox {

Clip::Clip() {
    setType("com.sarnox.Clip");
    namePrefix_ = "Clip";
    channelCounts_.sampleIn = 1;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Own;
    // Both bounds are text boxes with three decimals over plus or minus 200000 and are not
    // linkable; their defaults of -1 and 1 match the starting values of lower_ and upper_.
    Parameter* lower = addParameter(std::make_unique<Parameter>(this, LowerBoundParameter, tr("Lower Bound"), -1.0f,
                                                                ParameterWidget::TextBox, false, "", 3, -200000.0f,
                                                                200000.0f, 0.1f, ParameterCurve::Linear));
    Parameter* upper = addParameter(std::make_unique<Parameter>(this, HigherBoundParameter, tr("Higher Bound"), 1.0f,
                                                                ParameterWidget::TextBox, false, "", 3, -200000.0f,
                                                                200000.0f, 0.1f, ParameterCurve::Linear));
    lower->setExportable(true);
    upper->setExportable(true);
}

bool Clip::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void Clip::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // Id -1 stands for every parameter; a parameter that cannot be found leaves its bound at 0
    // rather than at the previous value.
    if (id == -1 || id == LowerBoundParameter || id == HigherBoundParameter) {
        int lower = 0, upper = 0;
        if (Parameter* parameter = getParameter(LowerBoundParameter)) parameter->getInt(lower);
        if (Parameter* parameter = getParameter(HigherBoundParameter)) parameter->getInt(upper);
        // The bounds are kept as whole numbers in atomics so the processing thread reads them
        // without a lock; each block reads each bound once.
        lower_.store(lower, std::memory_order_relaxed);
        upper_.store(upper, std::memory_order_relaxed);
    }
}

void Clip::processSamples(float** inputs, float** outputs, int frames) {
    // The bounds go to the kernel as floats without being put in order: with lower 2 and upper -1,
    // an input of 0 gives 2 and an input of 3 gives -1.
    ClipKernel::process(inputs[0], static_cast<float>(lower_.load(std::memory_order_relaxed)),
                        static_cast<float>(upper_.load(std::memory_order_relaxed)), outputs[0], frames);
}

}  // namespace sarnox
