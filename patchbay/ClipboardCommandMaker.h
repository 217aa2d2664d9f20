// ClipboardCommandMaker: where the shell's Cut, Copy and Paste and the Delete key get their undoable commands.
#pragma once

#include <wx/string.h>

class wxCommand;

namespace sarnox {

class PatchbayView;

/// Makes the undoable clipboard commands of the Edit menu. The shell holds
/// one (PatchbayClipboardCommands) and hands it out through
/// PatchbayShell::clipboardCommandMaker; the shell's Cut, Copy and Paste and
/// the patchbay's Delete key submit what it makes to the command processor,
/// which owns the command from then on. The shell keeps the paste count.
/// GUI thread.
class ClipboardCommandMaker {
public:
    /// What a cut-or-copy command does with the selection (Delete: the
    /// patchbay's Delete key, which leaves the clipboard alone).
    enum class Mode { Cut = 0, Copy = 1, Delete = 2 };

    virtual ~ClipboardCommandMaker() = default;

    /// A new command that cuts, copies or deletes the selection of the
    /// patchbay's scene in the group it shows, named `name` ("Cut Selection",
    /// "Copy Selection", "Delete Selection");
    /// null when there is nothing to submit.
    virtual wxCommand* makeCutOrCopy(PatchbayView& patchbay, Mode mode, const wxString& name) = 0;

    /// A new command that pastes the clipboard's selection text into the
    /// group the patchbay shows, moved by the patchbay's paste count as it
    /// stands when the command runs; null when there is nothing to submit.
    virtual wxCommand* makePaste(PatchbayView& patchbay) = 0;
};

}  // namespace sarnox
