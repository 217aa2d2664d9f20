// The value list module: rebuilding the list from its text (prepare, commit, retire) and stepping it.
#include "modules/GizmolValueList.h"

#include <string>
#include <utility>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

GizmolValueList::GizmolValueList() {
    setType("com.sarnox.ValueList");
    namePrefix_ = "Value List";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    Parameter* values = addParameter(std::make_unique<Parameter>(this, ValuesParameter, tr("Values"), std::string(),
                                                                 ParameterWidget::TextArea, false, "",
                                                                 ParameterCurve::Linear));
    values->setExportable(true);
}

bool GizmolValueList::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Input Trigger for next entry");
    setChannelLongName(true, 1, "Input Trigger for reset");
    setChannelLongName(false, 0, "Value Output");
    {
        EngineLockGuard guard;
        kernel_.index = 0;
    }
    parameterChanged(-1);
    return true;
}

void GizmolValueList::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id != -1 && id != ValuesParameter) return;
    if (handOver_.deferredToGui(id)) return;  // parsing allocates and committing locks
    Parameter* parameter = getParameter(ValuesParameter);
    if (!parameter) return;
    // Prepare the new list without the lock, commit it under the lock, retire the old one after.
    std::string text;
    parameter->getString(text);
    std::vector<float> retired = ValueListKernel::parse(text);
    {
        EngineLockGuard guard;
        values_.swap(retired);
        kernel_.fitIndexTo(static_cast<int>(values_.size()));
    }
}

void GizmolValueList::clearOutputs() {
    Gizmol::clearOutputs();
    kernel_.index = values_.empty() ? -1 : 0;
}

void GizmolValueList::processSamples(float** inputs, float** outputs, int frames) {
    kernel_.process(values_.data(), static_cast<int>(values_.size()), inputs[0], inputs[1], outputs[0], frames);
}

}  // namespace sarnox
