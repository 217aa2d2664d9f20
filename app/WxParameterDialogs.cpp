// The shell's parameter dialogs for the patchbay.
#include "app/WxParameterDialogs.h"

#include "editors/LearnDialog.h"
#include "editors/VirtualParametersDialog.h"

namespace sarnox {

void WxParameterDialogs::learnParameter(wxWindow* parent, Parameter& target, MIDICCSource& module) {
    // The dialog lives on the stack until ShowModal returns; its return code is not looked at.
    LearnDialog dialog(parent, target, module);
    dialog.ShowModal();
}

void WxParameterDialogs::editExportedParameters(wxWindow* parent, GizmolGroup& group) {
    VirtualParametersDialog dialog(parent, group);
    dialog.ShowModal();
}

void WxParameterDialogs::installForPatchbay() {
    // A function-local static, made on the first call and kept to the end of the program, so the
    // installed pointer stays valid; later calls install the same object again.
    static WxParameterDialogs dialogs;
    ParameterDialogs::install(&dialogs);
}

}  // namespace sarnox
