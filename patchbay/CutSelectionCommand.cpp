/*
 * Writes the selection text once, at construction, from the selected bodies and cables; Do and
 * Undo then work only from that text and the noted ids. Do puts the text on the clipboard and, for
 * a cut or a delete, takes out the drawn links and the modules. Undo takes the text off the
 * clipboard while it is still there, pastes it back into the group, makes the noted parameter
 * links again through the paste's id map and draws what came back.
 */
#include "patchbay/CutSelectionCommand.h"

#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "engine/GizmolGroup.h"
#include "factory/SelectedObject.h"
#include "factory/XMLSerializer.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/Scene.h"

namespace sarnox {

namespace {

// A patchbay that is gone counts as zero pastes.
unsigned pasteCountOf(const wxWeakRef<Patchbay>& patchbay) { return patchbay ? patchbay->getPasteCount() : 0; }

}  // namespace

CutSelectionCommand::CutSelectionCommand(GizmolGroup& group, const std::vector<GLObject*>& selected,
                                         Patchbay* patchbay, Mode mode, const std::string& name)
    : CommandBase(name, patchbay), groupId_(group.getId()), mode_(mode) {
    std::vector<SelectedObject> objects;
    std::vector<LinkDescription> written;
    auto writeCable = [&](const LinkDescription& link) {
        // A link shared by two selected modules, or also selected as a cable, is written once.
        if (std::find(written.begin(), written.end(), link) != written.end()) return;
        written.push_back(link);
        objects.push_back(SelectedObject::cable(link));
    };
    auto addLink = [&](const LinkDescription& link) {
        if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
    };
    for (GLObject* object : selected) {
        if (auto* body = dynamic_cast<Body*>(object)) {
            Gizmol* module = body->getGizmol();
            if (!module) continue;
            const std::string& id = module->getId();
            // A module met twice in the selection is noted once.
            if (std::find(moduleIds_.begin(), moduleIds_.end(), id) != moduleIds_.end()) continue;
            moduleIds_.push_back(id);
            objects.push_back(SelectedObject::body(module));
            // A copy writes the module alone, without the links that touch it; only selected
            // cables add links to the text.
            if (mode_ == Mode::Copy) continue;
            for (const LinkDescription& link : group.getLinksOf(id)) {
                writeCable(link);
                addLink(link);
            }
        } else if (auto* cable = dynamic_cast<Cable*>(object)) {
            writeCable(cable->getLink());
            // A copy removes nothing.
            if (mode_ != Mode::Copy) addLink(cable->getLink());
        }
    }
    XMLSerializer serializer(static_cast<int>(pasteCountOf(patchbay_)), true);
    // Written once; every redo puts this same text on the clipboard.
    snapshot_ = serializer.selectionText(objects);
}

bool CutSelectionCommand::Do() {
    doPrologue();
    GizmolGroup* group = findGroup(groupId_);
    if (!group) return false;
    // If the clipboard does not open, the text is not placed, and Do goes on.
    if (mode_ != Mode::Delete && wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(snapshot_)));
        wxTheClipboard->Close();
    }
    if (mode_ == Mode::Copy) return true;

    Scene* scene = sceneShowing(group);
    if (scene) {
        // A link without a cable in the scene stays: its module keeps it, or
        // drops it when it goes itself.
        for (const LinkDescription& link : links_) {
            if (!scene->findCable(link)) continue;
            removeCables(*scene, link);
            group->removeLink(link);
        }
    }
    // Parameter links to modules outside the selection are not in the text:
    // note them all before the modules go, for the Undo to make them again.
    parameterLinks_ = noteParameterLinks(*group, moduleIds_);
    // With onlyWithBody set, a module that has no body in the scene stays in the group.
    for (const std::string& id : moduleIds_) destroyChild(*group, scene, id, true);
    refresh();
    return true;
}

void CutSelectionCommand::clearClipboardIfOurs() const {
    // The user may have copied something else since, in any program: only
    // this command's own text is taken off.
    if (!wxTheClipboard->Open()) return;
    bool ours = false;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject data;
        // Ours only when the text matches the snapshot exactly, byte for byte in UTF-8.
        ours = wxTheClipboard->GetData(data) && data.GetText().utf8_string() == snapshot_;
    }
    if (ours) wxTheClipboard->Clear();
    wxTheClipboard->Close();
}

bool CutSelectionCommand::Undo() {
    // The guard runs on every return below, the early false ones included.
    const RestoreModifiedAtEnd restore(*this);
    GizmolGroup* group = findGroup(groupId_);
    if (!group) return false;
    if (mode_ != Mode::Delete) clearClipboardIfOurs();
    if (mode_ == Mode::Copy) {
        refresh();
        return true;
    }

    // Noted before the paste so showAdded draws only what the paste added.
    const std::vector<std::string> idsBefore = group->getChildIds();
    const std::vector<LinkDescription> linksBefore = group->getLinks();
    XMLSerializer serializer(static_cast<int>(pasteCountOf(patchbay_)), true);
    // On a failed paste the noted parameter links are not made again and nothing is drawn.
    if (!serializer.pasteSelection(snapshot_, *group)) return false;
    // If module "a" came back as "b", a noted link from "a" is made again from "b".
    restoreParameterLinks(parameterLinks_, serializer.idRemap());
    // Offset 0 puts the modules back where they were; nothing is selected.
    showAdded(*group, sceneShowing(group), idsBefore, linksBefore, 0, false);
    refresh();
    return true;
}

}  // namespace sarnox
