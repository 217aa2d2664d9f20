// The unary operator module: parameters, renaming and the per-block function loop.
#include "modules/UnaryOperator.h"

#include "engine/Parameter.h"
#include "modules/BinaryOperatorKernel.h"
#include "modules/UnaryOperatorKernel.h"
#include "platform/Translation.h"

namespace sarnox {

UnaryOperator::UnaryOperator() : renamer_(*this, &UnaryOperatorKernel::renameText) {
    setType("com.sarnox.UnaryOperator");
    namePrefix_ = "Unary Operator";
    channelCounts_.sampleIn = 1;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    Parameter* op = addParameter(std::make_unique<Parameter>(
        this, OperatorParameter, tr("Operator"), 0.0f, ParameterWidget::Choice, true, "", 0, 0.0f,
        static_cast<float>(UnaryOperatorKernel::operatorCount - 1), 1.0f, ParameterCurve::Linear));
    std::vector<std::string> labels;
    for (int k = 0; k < UnaryOperatorKernel::operatorCount; ++k) labels.emplace_back(UnaryOperatorKernel::label(k));
    op->setChoices(labels);  // the function labels are not translated
    addParameter(std::make_unique<Parameter>(this, ClipParameter, tr("Clip out of [-1;1]"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
}

bool UnaryOperator::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void UnaryOperator::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == OperatorParameter) {
        int op = 0;
        if (Parameter* parameter = getParameter(OperatorParameter)) parameter->getInt(op);
        op = UnaryOperatorKernel::clampOperator(op);
        operator_.store(op, std::memory_order_relaxed);
        if (id == OperatorParameter) renamer_.request(op);
    }
    if (id == -1 || id == ClipParameter) {
        bool clip = false;
        if (Parameter* parameter = getParameter(ClipParameter)) parameter->getBool(clip);
        clip_.store(clip, std::memory_order_relaxed);
    }
}

void UnaryOperator::processSamples(float** inputs, float** outputs, int frames) {
    UnaryOperatorKernel::process(operator_.load(std::memory_order_relaxed), inputs[0], outputs[0], frames);
    // The clip flag clips here as it does on the binary operator.
    if (clip_.load(std::memory_order_relaxed)) BinaryOperatorKernel::clip(outputs[0], frames);
}

}  // namespace sarnox
