// The binary operator module: parameters, renaming and the per-block operator loop.
#include "modules/BinaryOperator.h"

#include "engine/Parameter.h"
#include "modules/BinaryOperatorKernel.h"
#include "platform/Translation.h"

namespace sarnox {

BinaryOperator::BinaryOperator() : renamer_(*this, &BinaryOperatorKernel::renameText) {
    setType("com.sarnox.BinaryOperator");
    namePrefix_ = "Binary Operator";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    Parameter* op = addParameter(std::make_unique<Parameter>(
        this, OperatorParameter, tr("Operator"), 0.0f, ParameterWidget::Choice, true, "", 0, 0.0f,
        static_cast<float>(BinaryOperatorKernel::operatorCount - 1), 1.0f, ParameterCurve::Linear));
    std::vector<std::string> labels;
    for (int k = 0; k < BinaryOperatorKernel::operatorCount; ++k) labels.emplace_back(BinaryOperatorKernel::label(k));
    op->setChoices(labels);  // the operator signs are not translated
    addParameter(std::make_unique<Parameter>(this, ClipParameter, tr("Clip out of [-1;1]"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
}

bool BinaryOperator::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void BinaryOperator::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == OperatorParameter) {
        int op = 0;
        if (Parameter* parameter = getParameter(OperatorParameter)) parameter->getInt(op);
        op = BinaryOperatorKernel::clampOperator(op);
        operator_.store(op, std::memory_order_relaxed);
        if (id == OperatorParameter) renamer_.request(op);
    }
    if (id == -1 || id == ClipParameter) {
        bool clip = false;
        if (Parameter* parameter = getParameter(ClipParameter)) parameter->getBool(clip);
        clip_.store(clip, std::memory_order_relaxed);
    }
}

void BinaryOperator::processSamples(float** inputs, float** outputs, int frames) {
    BinaryOperatorKernel::process(operator_.load(std::memory_order_relaxed), inputs[0], inputs[1], outputs[0], frames);
    if (clip_.load(std::memory_order_relaxed)) BinaryOperatorKernel::clip(outputs[0], frames);
}

}  // namespace sarnox
