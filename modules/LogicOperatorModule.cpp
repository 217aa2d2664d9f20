// The shared "Operator" parameter of the logic modules and their channel naming.
#include "modules/LogicOperatorModule.h"

#include "engine/Parameter.h"
#include "modules/LogicOperatorKernel.h"
#include "platform/Translation.h"

namespace sarnox {

LogicOperatorModule::LogicOperatorModule() {
    guiKind_ = GuiKind::Generic;
    // A linkable choice from 0 to operatorCount - 1 (11) in steps of 1, default 0 ("Less than");
    // the choice labels below are built by the same index, so their order follows the Operator
    // enum.
    Parameter* op = addParameter(std::make_unique<Parameter>(
        this, OperatorParameter, tr("Operator"), 0.0f, ParameterWidget::Choice, true, "", 0, 0.0f,
        static_cast<float>(LogicOperatorKernel::operatorCount - 1), 1.0f, ParameterCurve::Linear));
    std::vector<std::string> labels;
    for (int k = 0; k < LogicOperatorKernel::operatorCount; ++k) labels.push_back(tr(LogicOperatorKernel::label(k)));
    op->setChoices(labels);
}

bool LogicOperatorModule::initWithNames(std::initializer_list<const char*> inputNames,
                                        std::initializer_list<const char*> outputNames) {
    if (!allocateChannels()) return false;
    std::uint16_t channel = 0;
    // Input and output ids each count from 0 in list order, so the names must be given in
    // channel-id order.
    for (const char* name : inputNames) setChannelLongName(true, channel++, tr(name));
    channel = 0;
    for (const char* name : outputNames) setChannelLongName(false, channel++, tr(name));
    // Running -1 after the channels exist copies the parameter into operator_; without it,
    // operator_ keeps 0 until the parameter changes.
    parameterChanged(-1);
    return true;
}

void LogicOperatorModule::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == OperatorParameter) {
        int op = 0;
        if (Parameter* parameter = getParameter(OperatorParameter)) parameter->getInt(op);
        // op starts at 0, so a missing parameter gives "Less than"; clamping holds any stored
        // index to 0..11, e.g. 15 becomes 11 (XNOR).
        operator_.store(LogicOperatorKernel::clampOperator(op), std::memory_order_relaxed);
    }
}

}  // namespace sarnox
