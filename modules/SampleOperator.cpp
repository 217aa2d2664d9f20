// The sample operator modules' parameters and renaming.
#include "modules/SampleOperator.h"

#include <algorithm>

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

SampleOperator::SampleOperator(const char* typeId, const char* namePrefix, int sampleInputs,
                               const OperatorTable& table)
    : operatorCount_(table.count), renamer_(*this, table.renameTextOf) {
    setType(typeId);
    namePrefix_ = namePrefix;
    channelCounts_.sampleIn = sampleInputs;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    // The last choice index is count − 1, so a table of 4 operators gives choices 0 to 3.
    Parameter* op = addParameter(std::make_unique<Parameter>(
        this, OperatorParameter, tr("Operator"), 0.0f, ParameterWidget::Choice, true, "", 0, 0.0f,
        static_cast<float>(table.count - 1), 1.0f, ParameterCurve::Linear));
    std::vector<std::string> labels;
    for (int k = 0; k < table.count; ++k) labels.emplace_back(table.labelOf(k));
    op->setChoices(labels);  // the operator labels are not translated
    // "Clip" is a checkbox that is off by default.
    addParameter(std::make_unique<Parameter>(this, ClipParameter, tr("Clip out of [-1;1]"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
}

bool SampleOperator::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void SampleOperator::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == OperatorParameter) {
        int op = 0;
        if (Parameter* parameter = getParameter(OperatorParameter)) parameter->getInt(op);
        // Keeps the stored operator inside the table even if the parameter reports another
        // integer; with 4 operators, 7 becomes 3.
        op = std::clamp(op, 0, operatorCount_ - 1);
        operator_.store(op, std::memory_order_relaxed);
        // The renamer is only asked on an explicit operator change, so the -1 call from init
        // applies the operator without asking it.
        if (id == OperatorParameter) renamer_.request(op);
    }
    // The clip flag is handled on its own, so changing it leaves the operator and the renamer
    // untouched.
    if (id == -1 || id == ClipParameter) {
        bool clip = false;
        if (Parameter* parameter = getParameter(ClipParameter)) parameter->getBool(clip);
        clip_.store(clip, std::memory_order_relaxed);
    }
}

}  // namespace sarnox
