// Moving the selected modules into a new group, undoably.
#include "patchbay/GroupSelectionCommand.h"

#include <algorithm>
#include <memory>

#include <wx/utils.h>

#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "factory/SelectedObject.h"
#include "factory/XMLSerializer.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/Scene.h"

namespace sarnox {

GroupSelectionCommand::GroupSelectionCommand(GizmolGroup& parent, const std::vector<GLObject*>& selected,
                                             Patchbay* patchbay, const Geometry& view)
    : CommandBase("Group Selection", patchbay), parentId_(parent.getId()), view_(view) {
    std::vector<SelectedObject> objects;
    // A link reached both as a selected cable and through a selected module is recorded and
    // written into the snapshot only once.
    auto addLink = [&](const LinkDescription& link) {
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) return;
        links_.push_back(link);
        objects.push_back(SelectedObject::cable(link));
    };
    for (GLObject* object : selected) {
        if (auto* body = dynamic_cast<Body*>(object)) {
            Gizmol* module = body->getGizmol();
            // A body without a module adds nothing.
            if (!module) continue;
            const std::string& id = module->getId();
            // Several bodies of one module count it once.
            if (std::find(moduleIds_.begin(), moduleIds_.end(), id) != moduleIds_.end()) continue;
            moduleIds_.push_back(id);
            objects.push_back(SelectedObject::body(module));
            // Every link of the module is taken, including those to unselected modules.
            for (const LinkDescription& link : parent.getLinksOf(id)) addLink(link);
        } else if (auto* cable = dynamic_cast<Cable*>(object)) {
            addLink(cable->getLink());
        }
    }
    // The paste count comes from the patchbay, or 0 without one.
    XMLSerializer serializer(patchbay_ ? static_cast<int>(patchbay_->getPasteCount()) : 0, true);
    snapshot_ = serializer.selectionText(objects);
}

bool GroupSelectionCommand::Do() {
    doPrologue();
    GizmolGroup* parent = findGroup(parentId_);
    if (!parent) return false;

    // The group is built before asking, so the asker is filled from a real group; a cancel returns
    // and the unique_ptr destroys it, leaving the parent untouched.
    auto group = std::make_unique<GizmolGroup>(parent);
    group->setViewGeometry(view_);
    // This author only fills the dialog; the answer's author replaces it below.
    group->setAuthor(wxGetEmailAddress().utf8_string());
    if (!asked_) {
        GroupPropertiesAsker* asker = GroupPropertiesAsker::installed();
        // No installed asker counts as a cancel.
        if (!asker || !asker->ask(patchbay_.get(), *group, properties_)) return false;
        // The id is kept so every redo gives the new group the same id, which Undo looks up.
        savedId_ = group->getId();
        asked_ = true;
    } else if (group->getId() != savedId_ && !group->setId(savedId_)) {
        // Something else took the id meanwhile: the group keeps its fresh one.
        savedId_ = group->getId();
    }
    group->setAuthor(properties_.author);
    group->setChannelCounts(properties_.counts);
    // An empty name becomes "Group".
    group->setName(properties_.name.empty() ? std::string("Group") : properties_.name);
    group->setVersion(properties_.versionMajor, properties_.versionMinor);

    // Drawing stays off until Do returns.
    const DrawingOff drawingOff;
    Scene* scene = sceneShowing(parent);
    // Parameter links are noted while the selected modules still exist, before they are destroyed
    // below.
    parameterLinks_ = noteParameterLinks(*parent, moduleIds_);
    // Ids and links from before let showAdded show only what is new: the group's body and its
    // links.
    const std::vector<std::string> idsBefore = parent->getChildIds();
    const std::vector<LinkDescription> linksBefore = parent->getLinks();
    GizmolGroup* made = nullptr;
    {
        // The selection leaves and the group joins in one step for the processing thread.
        const EngineLockGuard lock;
        // The recorded links come out of the parent and the scene before the modules they touch
        // are destroyed.
        for (const LinkDescription& link : links_) {
            if (scene) removeCables(*scene, link);
            parent->removeLinkLocked(link);
        }
        for (const std::string& id : moduleIds_) destroyChild(*parent, scene, id, false);
        made = static_cast<GizmolGroup*>(parent->addChildLocked(std::move(group)));
    }
    if (!made) return false;
    // The group is registered now, and again after the paste so that the pasted modules are
    // registered as well.
    ParameterPool::instance().addGroup(*made);

    XMLSerializer serializer(0, true);
    serializer.pasteSelection(snapshot_, *made);
    // idRemap maps the snapshot's ids to the ids the paste gave, so the noted parameter links
    // reattach to the pasted modules.
    restoreParameterLinks(parameterLinks_, serializer.idRemap());
    ParameterPool::instance().addGroup(*made);
    showAdded(*parent, scene, idsBefore, linksBefore, 0, false);
    refresh();
    return true;
}

bool GroupSelectionCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    GizmolGroup* parent = findGroup(parentId_);
    // Fails when savedId_ no longer names a child group of the parent.
    if (!parent || !dynamic_cast<GizmolGroup*>(parent->getChild(savedId_))) return false;

    const DrawingOff drawingOff;
    Scene* scene = sceneShowing(parent);
    // Links touching the group are noted under its id before it is destroyed.
    const std::vector<SavedParameterLink> noted = noteParameterLinks(*parent, {savedId_});
    {
        const EngineLockGuard lock;
        destroyChild(*parent, scene, savedId_, false);
    }
    const std::vector<std::string> idsBefore = parent->getChildIds();
    const std::vector<LinkDescription> linksBefore = parent->getLinks();
    XMLSerializer serializer(0, true);
    // A failed paste returns false after the group is already gone.
    if (!serializer.pasteSelection(snapshot_, *parent)) return false;
    restoreParameterLinks(noted, serializer.idRemap());
    // Only children that were not there before the paste are registered: nested groups as groups,
    // other modules as sources.
    for (const std::string& id : parent->getChildIds()) {
        if (std::find(idsBefore.begin(), idsBefore.end(), id) != idsBefore.end()) continue;
        if (auto* nested = dynamic_cast<GizmolGroup*>(parent->getChild(id)))
            ParameterPool::instance().addGroup(*nested);
        else if (Gizmol* module = parent->getChild(id))
            ParameterPool::instance().addSource(*module);
    }
    showAdded(*parent, scene, idsBefore, linksBefore, 0, false);
    refresh();
    return true;
}

}  // namespace sarnox
