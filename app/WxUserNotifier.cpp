// Modal boxes and progress dialogs through the window toolkit.
#include "app/WxUserNotifier.h"

#include "platform/WxText.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include "app/ProgressListenerDialog.h"

namespace sarnox {

namespace {

class WxProgress : public ProgressReporter {
public:
    // A maximum of 0 or less becomes 1, so the dialog always has a positive range; wxPD_AUTO_HIDE
    // hides it once the value reaches the maximum.
    WxProgress(const std::string& title, const std::string& text, int maximum, bool canCancel)
        : dialog_(wx(title), wx(text), maximum > 0 ? maximum : 1, wxTheApp ? wxTheApp->GetTopWindow() : nullptr,
                  wxPD_APP_MODAL | wxPD_AUTO_HIDE | (canCancel ? wxPD_CAN_ABORT : 0)) {}

    bool update(int value, const std::string& text) override {
        // Empty text keeps the message shown; the answer is the dialog's, false once the user has
        // aborted.
        return text.empty() ? dialog_.Update(value) : dialog_.Update(value, wx(text));
    }

private:
    wxProgressDialog dialog_;
};

}  // namespace

void WxUserNotifier::showMessage(MessageKind kind, const std::string& title, const std::string& text) {
    // Any kind other than Error or Warning gets the information icon.
    long icon = kind == MessageKind::Error ? wxICON_ERROR
                : kind == MessageKind::Warning ? wxICON_WARNING
                                               : wxICON_INFORMATION;
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxMessageDialog box(parent, wx(text), wx(title), wxOK | icon | wxCENTRE);
    box.ShowModal();
}

bool WxUserNotifier::askYesNo(const std::string& title, const std::string& text) {
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxMessageDialog box(parent, wx(text), wx(title), wxYES_NO | wxICON_QUESTION | wxCENTRE);
    // True only for Yes; any other close counts as No.
    return box.ShowModal() == wxID_YES;
}

std::unique_ptr<ProgressReporter> WxUserNotifier::beginProgress(const std::string& title, const std::string& text,
                                                                int maximum, bool canCancel) {
    // A task the user may abort (a long read into memory) gets the modeless
    // dialog that answers the abort; the others keep the program waiting.
    if (canCancel) return std::make_unique<ProgressListenerDialog>(title, text, maximum, nullptr);
    // Reached only with canCancel false, so this dialog never has an abort button.
    return std::make_unique<WxProgress>(title, text, maximum, canCancel);
}

}  // namespace sarnox
