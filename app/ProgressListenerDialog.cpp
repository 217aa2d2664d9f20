// The abortable progress dialog of long loads.
#include "app/ProgressListenerDialog.h"

#include <algorithm>

#include "app/HideOnClose.h"

namespace sarnox {

ProgressListenerDialog::ProgressListenerDialog(const std::string& title, const std::string& message, int maximum,
                                               wxWindow* parent, long style)
    : wxProgressDialog(wxString::FromUTF8(title.c_str()), wxString::FromUTF8(message.c_str()), std::max(maximum, 1),
                       parent, style | wxPD_CAN_ABORT) {
    closeByHiding(*this);
}

bool ProgressListenerDialog::update(int value, const std::string& text) {
    // Out-of-range values are pinned: 150 on a bar of 100 shows 100, and −5 shows 0.
    const int shown = std::clamp(value, 0, GetRange());
    // Update's result is passed on, so the reader sees false once abort was pressed.
    return text.empty() ? Update(shown) : Update(shown, wxString::FromUTF8(text.c_str()));
}

}  // namespace sarnox
