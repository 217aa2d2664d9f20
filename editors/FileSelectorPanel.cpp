// The file selector cell of the generic editor.
#include "editors/FileSelectorPanel.h"

#include "platform/WxText.h"

#include <vector>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editors/ModuleEditor.h"
#include "engine/Parameter.h"
#include "platform/AppConfig.h"
#include "platform/FileDialogs.h"
#include "platform/Translation.h"

namespace sarnox {

FileSelectorPanel::FileSelectorPanel(wxWindow* parent, wxWindowID id, Parameter& parameter)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), parameter_(parameter) {
    std::string text;
    parameter_.getString(text);
    // A file name may hold "&": shown as written, not taken as a mnemonic
    const wxString shown = text.empty() ? wx(tr("No Selection")) : wx(text);
    label_ = new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(shown));
    // As small as the toolkit shows its label whole: a smaller button cuts the
    // dots and has the toolkit complain of a negative content size.
    button_ = new wxButton(this, buttonId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    grid->Add(label_, 0, wxEXPAND, 0);
    grid->Add(button_, 0, 0, 0);
    SetSizer(grid);
    grid->SetSizeHints(this);
    Bind(wxEVT_BUTTON, &FileSelectorPanel::onButton, this, buttonId);
}

void FileSelectorPanel::setFileName(const std::string& text) { label_->SetLabelText(wx(text)); }

std::string FileSelectorPanel::fileName() const { return label_->GetLabelText().utf8_string(); }

void FileSelectorPanel::onButton(wxCommandEvent&) {
    AppConfig& config = AppConfig::instance();
    FileDialogs* dialogs = FileDialogs::installed();
    std::vector<std::string> paths;
    if (!dialogs || !dialogs->chooseFiles(FileDialogKind::Save, tr("Select a file"),
                                          config.readString("/saving_dir", ""), std::string(), paths) ||
        paths.empty())
        return;
    const std::string& path = paths.front();
    config.writeString("/saving_dir", FileDialogs::folderOf(path));
    setFileName(wxFileName(wx(path)).GetFullName().utf8_string());
    parameter_.setString(path);
    ModuleEditor::notifyUserEdit(parameter_);
}

}  // namespace sarnox
