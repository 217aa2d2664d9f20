/*
 * Builds undoable clipboard commands for the group a patchbay shows. Cut, copy and delete wrap the
 * scene's current selection in a CutSelectionCommand, and paste makes a PasteSelectionCommand.
 * Each maker returns null when the view is not a Patchbay or shows no group.
 */
#include "patchbay/PatchbayClipboardCommands.h"

#include <vector>

#include "patchbay/CutSelectionCommand.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PasteSelectionCommand.h"
#include "patchbay/Scene.h"

namespace sarnox {

wxCommand* PatchbayClipboardCommands::makeCutOrCopy(PatchbayView& view, Mode mode, const wxString& name) {
    auto* patchbay = dynamic_cast<Patchbay*>(&view);
    GizmolGroup* group = view.shownGroup();
    if (!patchbay || !group || !patchbay->getScene()) return nullptr;
    std::vector<GLObject*> selected;
    patchbay->getScene()->collectSelected(selected);
    // An empty selection yields no command, so the caller gets null rather than an empty cut.
    if (selected.empty()) return nullptr;
    return new CutSelectionCommand(*group, selected, patchbay, mode, name.utf8_string());
}

wxCommand* PatchbayClipboardCommands::makePaste(PatchbayView& view) {
    auto* patchbay = dynamic_cast<Patchbay*>(&view);
    GizmolGroup* group = view.shownGroup();
    if (!patchbay || !group) return nullptr;
    return new PasteSelectionCommand(*group, patchbay);
}

}  // namespace sarnox
