// GUIToggle: an editor cell that switches a parameter on and off, labelled with what the next press does.
#pragma once

#include <wx/tglbtn.h>

namespace sarnox {

class Parameter;

/// The cell of a parameter shown as a toggle button. It starts released
/// whatever the parameter holds; each press writes the pressed state into the
/// parameter and tells its owner. Its label is the parameter's first or
/// second choice (released, pressed) when the parameter has exactly two
/// choices, else "Activate" or "Deactivate". Never refreshed from the
/// parameter. GUI thread.
class GUIToggle : public wxToggleButton {
public:
    GUIToggle(wxWindow* parent, wxWindowID id, Parameter& parameter);

private:
    void onToggle(wxCommandEvent& event);
    wxString labelFor(bool pressed) const;

    Parameter& parameter_;
};

}  // namespace sarnox
