// FileSelectorPanel: an editor cell that shows a file name and lets the user pick a file for a text parameter.
#pragma once

#include <string>

#include <wx/panel.h>

class wxButton;
class wxCommandEvent;
class wxStaticText;

namespace sarnox {

class Parameter;

/// The cell of a parameter shown as a file selector: the file name, and a
/// "..." button that opens a save-style file dialog in the folder last used
/// ("/saving_dir"). A confirmed choice shows the file's name, writes the full
/// path into the parameter and tells the parameter's owner. GUI thread.
class FileSelectorPanel : public wxPanel {
public:
    /// The id of the "..." button.
    static constexpr int buttonId = 10000;

    /// Shows the parameter's text, or "No Selection" when it is empty.
    FileSelectorPanel(wxWindow* parent, wxWindowID id, Parameter& parameter);

    /// Shows a text as the file name.
    void setFileName(const std::string& text);
    /// The file name shown.
    std::string fileName() const;

private:
    void onButton(wxCommandEvent& event);

    Parameter& parameter_;
    wxStaticText* label_;
    wxButton* button_;
};

}  // namespace sarnox
