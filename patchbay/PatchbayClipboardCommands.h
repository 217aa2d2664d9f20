// The clipboard command maker the main window gets at start-up: cut, copy, delete and paste of the patchbay.
#pragma once

#include "patchbay/ClipboardCommandMaker.h"

namespace sarnox {

/// Makes CutSelectionCommand and PasteSelectionCommand for the group the
/// patchbay shows; null when the patchbay shows no group, or (cut, copy,
/// delete) when nothing is selected. GUI thread.
class PatchbayClipboardCommands : public ClipboardCommandMaker {
public:
    wxCommand* makeCutOrCopy(PatchbayView& patchbay, Mode mode, const wxString& name) override;
    wxCommand* makePaste(PatchbayView& patchbay) override;
};

}  // namespace sarnox
