// The toolkit's open-file dialog.
#include "app/WxOpenFilesDialog.h"

#include <wx/filedlg.h>

namespace sarnox {

bool WxOpenFilesDialog::show(wxWindow* parent, const OpenFilesRequest& request, OpenFilesAnswer& answer) {
    long style = wxFD_OPEN;
    if (request.multiple) style |= wxFD_MULTIPLE;
    // No default file name; title, folder and wildcard come in as UTF-8.
    wxFileDialog dialog(parent, wxString::FromUTF8(request.title.c_str()), wxString::FromUTF8(request.folder.c_str()),
                        wxEmptyString, wxString::FromUTF8(request.wildcard.c_str()), style);
    if (dialog.ShowModal() != wxID_OK) return false;
    wxArrayString paths;
    // GetPaths also serves a single-choice dialog, answering a list of one.
    dialog.GetPaths(paths);
    answer.paths.clear();
    for (const wxString& path : paths) answer.paths.push_back(path.utf8_string());
    // The folder the dialog ended in, so a caller can start the next dialog there.
    answer.folder = dialog.GetDirectory().utf8_string();
    return true;
}

}  // namespace sarnox
