// Moving an imported layout's content into the group shown, undoably.
#include "patchbay/MergeGroupCommand.h"

#include <algorithm>

#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "patchbay/Scene.h"

namespace sarnox {

namespace {

/// Moves a child from one group to another (a nested group follows its new parent).
Gizmol* moveChild(GizmolGroup& from, GizmolGroup& to, const std::string& id) {
    // Null when `from` has no child of that id; nothing is added then.
    std::unique_ptr<Gizmol> module = from.removeChildLocked(id);
    if (!module) return nullptr;
    // The nested group's parent is set before it joins `to`.
    if (auto* nested = dynamic_cast<GizmolGroup*>(module.get())) nested->setParentGroup(&to);
    return to.addChildLocked(std::move(module));
}

// Depth-first: the source itself, then each child's subtree in turn.
void collectSources(ParameterSource& source, std::vector<ParameterSource*>& out) {
    out.push_back(&source);
    if (auto* group = dynamic_cast<ParameterSourceGroup*>(&source)) {
        std::vector<ParameterSource*> children;
        group->getChildSources(children);
        for (ParameterSource* child : children) collectSources(*child, out);
    }
}

}  // namespace

MergeGroupCommand::MergeGroupCommand(std::unique_ptr<GizmolGroup> imported, Patchbay* patchbay)
    : CommandBase("Insert Layout", patchbay), imported_(std::move(imported)) {
    // The target is the group shown when the command is made; with no patchbay or no shown group,
    // targetId_ stays empty.
    if (patchbay_)
        if (GizmolGroup* shown = patchbay_->shownGroup()) targetId_ = shown->getId();
}

MergeGroupCommand::~MergeGroupCommand() = default;

bool MergeGroupCommand::Do() {
    doPrologue();
    GizmolGroup* target = findGroup(targetId_);
    // imported_ stays owned by the command, and its content moves back and forth between it and
    // the target.
    if (!imported_ || !target) return false;

    const std::vector<std::string> idsBefore = target->getChildIds();
    const std::vector<LinkDescription> linksBefore = target->getLinks();
    // Recorded on every Do from what imported_ holds then, which after an Undo is what that Undo
    // moved back.
    movedIds_ = imported_->getChildIds();
    movedLinks_ = imported_->getLinks();
    {
        const EngineLockGuard lock;
        // The links leave imported_ before its children do.
        for (const LinkDescription& link : movedLinks_) imported_->removeLinkLocked(link);
        for (const std::string& id : movedIds_) moveChild(*imported_, *target, id);
        // A link the shown group refuses stays out.
        for (const LinkDescription& link : movedLinks_) target->addLinkLocked(link);
    }
    ParameterPool& pool = ParameterPool::instance();
    // Each moved child is registered with the pool after the lock is released: nested groups as
    // groups, other modules as sources.
    for (const std::string& id : movedIds_) {
        if (auto* nested = dynamic_cast<GizmolGroup*>(target->getChild(id))) pool.addGroup(*nested);
        else if (Gizmol* module = target->getChild(id)) pool.addSource(*module);
    }
    // Empty on the first Do; after an Undo it holds the links noted there, and clearing it keeps
    // them from being applied again.
    restoreParameterLinks(parameterLinks_);
    parameterLinks_.clear();

    Scene* scene = sceneShowing(target);
    // The old selection is cleared before the merged content is shown.
    if (scene) scene->deselectAll();
    showAdded(*target, scene, idsBefore, linksBefore, 0, true);
    refresh();
    return true;
}

bool MergeGroupCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    GizmolGroup* target = findGroup(targetId_);
    if (!imported_ || !target) return false;

    Scene* scene = sceneShowing(target);
    // Links are noted before the moved sources are removed and unlinked below.
    parameterLinks_ = noteParameterLinks(*target, movedIds_);
    ParameterPool& pool = ParameterPool::instance();
    for (const std::string& id : movedIds_) {
        Gizmol* module = target->getChild(id);
        if (!module) continue;
        // Cables and bodies exist only when a scene shows the target.
        if (scene) {
            for (const LinkDescription& link : target->getLinksOf(id)) removeCables(*scene, link);
            std::vector<GLObject*> bodies;
            scene->collectObjectsOf(module, bodies);
            for (GLObject* body : bodies) {
                scene->removeChild(body);
                // removeChild does not delete, so each body is deleted here.
                delete body;
            }
        }
        std::vector<ParameterSource*> sources;
        collectSources(*module, sources);
        // Every source in the moved module's subtree leaves the pool, and each direct parameter
        // link it reports is unlinked.
        for (ParameterSource* source : sources) {
            pool.removeSource(*source);
            std::vector<ParameterLink> direct;
            source->getLinks(direct);
            for (const ParameterLink& link : direct) pool.unlink(link.source, link.target);
        }
    }
    {
        const EngineLockGuard lock;
        // The moved links come out of the target, the children go back, and the links are made
        // again inside imported_.
        for (const LinkDescription& link : movedLinks_) target->removeLinkLocked(link);
        for (const std::string& id : movedIds_) moveChild(*target, *imported_, id);
        for (const LinkDescription& link : movedLinks_) imported_->addLinkLocked(link);
    }
    // Undo does not call showAdded; the scene was trimmed piece by piece above.
    refresh();
    return true;
}

}  // namespace sarnox
