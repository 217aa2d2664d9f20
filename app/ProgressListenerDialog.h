// The progress dialog of a long read into memory, with the abort button that cancels it.
#pragma once

#include <string>

#include <wx/progdlg.h>

#include "platform/UserNotifier.h"

namespace sarnox {

/// The window toolkit's progress dialog, always with an abort button, as the
/// GUI's ProgressReporter: the reader of an audio file into memory reports
/// each chunk through update() and stops when it answers false. The owner
/// creates it when the task starts and deletes it when the task ends or was
/// aborted. Closing the dialog only hides it (hideOnClose). GUI thread.
class ProgressListenerDialog : public wxProgressDialog, public ProgressReporter {
public:
    /// A dialog whose bar runs from 0 to `maximum` (at least 1), with the
    /// abort button added to `style` (wxPD_AUTO_HIDE hides it at the maximum).
    ProgressListenerDialog(const std::string& title, const std::string& message, int maximum, wxWindow* parent,
                           long style = wxPD_AUTO_HIDE);

    /// Moves the bar to `value`; an empty text keeps the message shown. Lets
    /// the window system handle pending events (so the abort button and the
    /// rest of the program respond). False once the user pressed abort.
    bool update(int value, const std::string& text = std::string()) override;
};

}  // namespace sarnox
