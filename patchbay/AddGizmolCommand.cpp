#include "patchbay/AddGizmolCommand.h"

#include <algorithm>

#include <wx/utils.h>

#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "patchbay/Body.h"
#include "patchbay/Scene.h"

namespace sarnox {

namespace {

/// The module and, for a group, every module inside it at any depth.
void collectSources(ParameterSource& source, std::vector<ParameterSource*>& out) {
    out.push_back(&source);
    if (auto* group = dynamic_cast<ParameterSourceGroup*>(&source)) {
        std::vector<ParameterSource*> children;
        group->getChildSources(children);
        for (ParameterSource* child : children) collectSources(*child, out);
    }
}

}  // namespace

AddGizmolCommand::AddGizmolCommand(GizmolGroup& group, std::unique_ptr<Gizmol> module, Patchbay* patchbay)
    : CommandBase("Add gizmol", patchbay),
      groupId_(group.getId()),
      moduleId_(module ? module->getId() : std::string()),
      held_(std::move(module)) {}

AddGizmolCommand::~AddGizmolCommand() = default;

bool AddGizmolCommand::Do() {
    // An add that fails (the module's init refused, its box told why) changes
    // nothing: the layout is marked modified only once the module goes in.
    GizmolGroup* group = findGroup(groupId_);
    if (!held_ || !group) return false;

    if (!initialised_) {
        refresh();
        wxBeginBusyCursor();
        initialised_ = held_->init();
        wxEndBusyCursor();
        if (!initialised_) return false;
    }
    doPrologue();
    if (held_->getGeometries().empty()) held_->setGeometry(Geometry(-1, -1, 0, 0), 0);
    if (auto* subgroup = dynamic_cast<GizmolGroup*>(held_.get())) subgroup->setParentGroup(group);

    Gizmol* module = group->addChild(std::move(held_));
    module->addedToLayout();
    if (Scene* scene = sceneShowing(group)) {
        const Geometry place = module->getGeometry(0);
        Body::create(scene, module, 100, 20, GLVector(place.x, place.y, 0), GLColor(0, 0, 0.9f, 1));
    }
    refresh();

    ParameterPool& pool = ParameterPool::instance();
    if (auto* subgroup = dynamic_cast<GizmolGroup*>(module)) pool.addGroup(*subgroup);
    else pool.addSource(*module);
    restoreParameterLinks(parameterLinks_);
    parameterLinks_.clear();
    return true;
}

bool AddGizmolCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    GizmolGroup* group = findGroup(groupId_);
    if (!group || held_) return false;
    Gizmol* inside = group->getChild(moduleId_);
    if (!inside) return false;

    // Note the parameter links that touch the module (or anything inside it)
    // before they go, so that a redo can make them again.
    parameterLinks_ = noteParameterLinks(*group, {moduleId_});
    ParameterPool& pool = ParameterPool::instance();
    std::vector<ParameterSource*> sources;
    collectSources(*inside, sources);

    std::unique_ptr<Gizmol> removed = group->removeChild(moduleId_);
    if (!removed) return false;
    removed->removedFromLayout();
    removed->showGui(false);

    if (Scene* scene = sceneShowing(group)) {
        std::vector<GLObject*> bodies;
        scene->collectObjectsOf(removed.get(), bodies);
        for (GLObject* body : bodies) {
            scene->removeChild(body);
            delete body;
        }
    }

    for (ParameterSource* source : sources) {
        pool.removeSource(*source);
        std::vector<ParameterLink> direct;
        source->getLinks(direct);
        for (const ParameterLink& link : direct) pool.unlink(link.source, link.target);
    }
    held_ = std::move(removed);
    refresh();
    return true;
}

}  // namespace sarnox
