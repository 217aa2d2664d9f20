// The file and folder dialogs of the window toolkit, in front of the main window.
#include "app/WxFileDialogs.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>

namespace sarnox {

namespace {
// Without an application object or a top window the dialog has no parent.
wxWindow* dialogParent() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }
}  // namespace

bool WxFileDialogs::chooseFolder(const std::string& message, const std::string& defaultFolder,
                                 std::string& folder) {
    wxDirDialog dialog(dialogParent(), wxString::FromUTF8(message), wxString::FromUTF8(defaultFolder));
    // A cancelled dialog leaves `folder` as it was.
    if (dialog.ShowModal() != wxID_OK) return false;
    folder = dialog.GetPath().utf8_string();
    // An OK with an empty path also answers false.
    return !folder.empty();
}

bool WxFileDialogs::chooseFiles(FileDialogKind kind, const std::string& message, const std::string& defaultFolder,
                                const std::string& wildcard, std::vector<std::string>& paths) {
    // The named variant with no default file name.
    return chooseFilesNamed(kind, message, defaultFolder, std::string(), wildcard, paths);
}

bool WxFileDialogs::chooseFilesNamed(FileDialogKind kind, const std::string& message, const std::string& defaultFolder,
                                     const std::string& defaultName, const std::string& wildcard,
                                     std::vector<std::string>& paths) {
    // Save kinds get the save style, all others the open style; only OpenSeveral allows several
    // files.
    long style = kind == FileDialogKind::Save ? wxFD_SAVE : wxFD_OPEN;
    if (kind == FileDialogKind::OpenSeveral) style |= wxFD_MULTIPLE;
    // An empty wildcard falls back to the toolkit's default filter.
    wxFileDialog dialog(dialogParent(), wxString::FromUTF8(message), wxString::FromUTF8(defaultFolder),
                        wxString::FromUTF8(defaultName),
                        wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wxString::FromUTF8(wildcard),
                        style);
    // On cancel `paths` keeps its earlier content; it is cleared only after OK.
    if (dialog.ShowModal() != wxID_OK) return false;
    paths.clear();
    wxArrayString chosen;
    // Only the multiple-choice dialog answers a list; the other kinds read the single path.
    if (kind == FileDialogKind::OpenSeveral)
        dialog.GetPaths(chosen);
    else
        chosen.Add(dialog.GetPath());
    // Empty entries are dropped, so the result is true only when at least one path remains.
    for (const wxString& path : chosen)
        if (!path.empty()) paths.push_back(path.utf8_string());
    return !paths.empty();
}

}  // namespace sarnox
