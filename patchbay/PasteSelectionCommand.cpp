/*
 * Pastes a selection text into a group and takes it out again, holding the group only by its
 * unique id so that each step finds it anew through findGroup. Do records the group's child ids
 * and links before and after the serializer's paste. The difference between the two records is
 * what the paste added, and Undo removes exactly that difference, links first, then modules. The
 * text is fixed when the command is made, so every redo pastes the same content.
 */
#include "patchbay/PasteSelectionCommand.h"

#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "engine/GizmolGroup.h"
#include "factory/XMLSerializer.h"
#include "patchbay/Scene.h"

namespace sarnox {

PasteSelectionCommand::PasteSelectionCommand(GizmolGroup& group, Patchbay* patchbay)
    : PasteSelectionCommand(group, patchbay, clipboardText()) {}

PasteSelectionCommand::PasteSelectionCommand(GizmolGroup& group, Patchbay* patchbay, const std::string& text)
    : CommandBase("Paste Selection", patchbay), groupId_(group.getId()), text_(text) {}

std::string PasteSelectionCommand::clipboardText() {
    std::string text;
    if (!wxTheClipboard->Open()) return text;
    // Unicode or plain text is accepted; Close is reached only when Open succeeded.
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = data.GetText().utf8_string();
    }
    wxTheClipboard->Close();
    return text;
}

std::vector<std::string> PasteSelectionCommand::addedIds() const {
    std::vector<std::string> added;
    // Keeps the order of idsAfter_ and compares each id with the whole of idsBefore_.
    for (const std::string& id : idsAfter_)
        if (std::find(idsBefore_.begin(), idsBefore_.end(), id) == idsBefore_.end()) added.push_back(id);
    return added;
}

bool PasteSelectionCommand::Do() {
    // Returning before doPrologue leaves the layout unmarked when there is nothing to paste.
    if (text_.empty()) return false;
    doPrologue();
    GizmolGroup* group = findGroup(groupId_);
    if (!group) return false;

    idsBefore_ = group->getChildIds();
    linksBefore_ = group->getLinks();
    // After starts equal to before, so a failed paste leaves addedIds() empty.
    idsAfter_ = idsBefore_;
    linksAfter_ = linksBefore_;
    const unsigned count = patchbay_ ? patchbay_->getPasteCount() : 0;
    XMLSerializer serializer(static_cast<int>(count), false);
    if (!serializer.pasteSelection(text_, *group)) {
        // Nothing was added: the layout keeps the modified flag it had.
        undoPrologue();
        return false;
    }
    idsAfter_ = group->getChildIds();
    linksAfter_ = group->getLinks();

    Scene* scene = sceneShowing(group);
    if (scene) scene->deselectAll();
    // With a paste count of 3 the new modules move by 30 in x and in y; without a patchbay the
    // count is 0 and they do not move.
    showAdded(*group, scene, idsBefore_, linksBefore_, 10.0f * static_cast<float>(count), true);
    refresh();
    return true;
}

bool PasteSelectionCommand::Undo() {
    // The object lives for the whole of Undo, so its destructor runs on the early return too.
    const RestoreModifiedAtEnd restore(*this);
    GizmolGroup* group = findGroup(groupId_);
    if (!group) return false;
    Scene* scene = sceneShowing(group);
    for (const LinkDescription& link : linksAfter_) {
        // Links that existed before the paste stay; each added one loses its cables in the scene
        // before it leaves the group.
        if (std::find(linksBefore_.begin(), linksBefore_.end(), link) != linksBefore_.end()) continue;
        if (scene) removeCables(*scene, link);
        group->removeLink(link);
    }
    // E.g. before {a, b} and after {a, b, c}: only c is destroyed.
    for (const std::string& id : addedIds()) destroyChild(*group, scene, id, false);
    refresh();
    return true;
}

}  // namespace sarnox
