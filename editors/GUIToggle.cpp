// The toggle button cell of the generic editor.
#include "editors/GUIToggle.h"

#include <string>
#include <vector>

#include "editors/ModuleEditor.h"
#include "engine/Parameter.h"

namespace sarnox {

// The button starts released with the released label, whatever the parameter holds, and the
// handler is bound to this button's id only.
GUIToggle::GUIToggle(wxWindow* parent, wxWindowID id, Parameter& parameter)
    : wxToggleButton(parent, id, wxEmptyString), parameter_(parameter) {
    SetLabel(labelFor(false));
    SetValue(false);
    Bind(wxEVT_TOGGLEBUTTON, &GUIToggle::onToggle, this, id);
}

wxString GUIToggle::labelFor(bool pressed) const {
    const std::vector<std::string>& choices = parameter_.getChoices();
    // Exactly two choices give the labels: index 0 when released, index 1 when pressed. Any other
    // count falls back to the fixed texts.
    if (choices.size() == 2) return wxString::FromUTF8(choices[pressed ? 1 : 0].c_str());
    return pressed ? "Deactivate" : "Activate";
}

void GUIToggle::onToggle(wxCommandEvent&) {
    const bool pressed = GetValue();
    SetLabel(labelFor(pressed));
    // The label changes first, then the parameter is written, so the owner is told only after the
    // new state is stored.
    parameter_.setBool(pressed);
    ModuleEditor::notifyUserEdit(parameter_);
}

}  // namespace sarnox
