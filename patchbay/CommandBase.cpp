// The base of the patchbay's undoable commands: the modified mark, the title, and taking modules out and showing them.
#include "patchbay/CommandBase.h"

#include <algorithm>

#include <wx/intl.h>

#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"

namespace sarnox {

CommandBase::CommandBase(const std::string& name, Patchbay* patchbay)
    : wxCommand(true, wxGetTranslation(wxString::FromUTF8(name))), patchbay_(patchbay) {
    if (patchbay_)
        if (GizmolGroup* shown = patchbay_->shownGroup()) savedModified_ = shown->isModified();
}

bool CommandBase::Do() {
    doPrologue();
    return true;
}

bool CommandBase::Undo() {
    undoPrologue();
    return true;
}

GizmolGroup* CommandBase::findGroup(const std::string& id) {
    return dynamic_cast<GizmolGroup*>(findGizmolById(id));
}

void CommandBase::doPrologue() {
    if (patchbay_)
        if (GizmolGroup* shown = patchbay_->shownGroup()) shown->setModified(true);
    PatchbayShell::current().markShownLayoutModified();
}

void CommandBase::undoPrologue() {
    if (patchbay_)
        if (GizmolGroup* shown = patchbay_->shownGroup()) shown->setModified(savedModified_);
    PatchbayShell::current().updateTitle();
}

Scene* CommandBase::sceneShowing(const GizmolGroup* group) const {
    if (!patchbay_ || !group || patchbay_->shownGroup() != group) return nullptr;
    return patchbay_->getScene();
}

void CommandBase::refresh() const {
    if (patchbay_) patchbay_->refreshView();
}

namespace {

/// The module and, for a group, every module inside it at any depth.
void collectSourcesOf(ParameterSource& source, std::vector<ParameterSource*>& out) {
    out.push_back(&source);
    if (auto* group = dynamic_cast<ParameterSourceGroup*>(&source)) {
        std::vector<ParameterSource*> children;
        group->getChildSources(children);
        for (ParameterSource* child : children) collectSourcesOf(*child, out);
    }
}

}  // namespace

void CommandBase::removeCables(Scene& scene, const LinkDescription& link) {
    while (scene.removeCable(link)) {
    }
}

bool CommandBase::destroyChild(GizmolGroup& group, Scene* scene, const std::string& id, bool onlyWithBody) {
    Gizmol* module = group.getChild(id);
    if (!module) return false;
    std::vector<GLObject*> bodies;
    if (scene) scene->collectObjectsOf(module, bodies);
    if (onlyWithBody && bodies.empty()) return false;
    // Cables of links still touching the module go before the bodies they join.
    if (scene)
        for (const LinkDescription& link : group.getLinksOf(id)) removeCables(*scene, link);
    for (GLObject* body : bodies) {
        scene->removeChild(body);
        delete body;
    }

    ParameterPool& pool = ParameterPool::instance();
    std::vector<ParameterSource*> sources;
    collectSourcesOf(*module, sources);
    for (ParameterSource* source : sources) {
        pool.removeSource(*source);
        std::vector<ParameterLink> direct;
        source->getLinks(direct);
        for (const ParameterLink& link : direct) pool.unlink(link.source, link.target);
    }

    // The group drops the module and its links under the engine lock; once
    // out, the processing thread no longer reaches it and it can go.
    std::unique_ptr<Gizmol> removed = group.removeChild(id);
    if (!removed) return false;
    removed->removedFromLayout();
    removed->showGui(false);
    return true;
}

void CommandBase::showAdded(GizmolGroup& group, Scene* scene, const std::vector<std::string>& idsBefore,
                            const std::vector<LinkDescription>& linksBefore, float offset, bool select) {
    for (const std::string& id : group.getChildIds()) {
        if (std::find(idsBefore.begin(), idsBefore.end(), id) != idsBefore.end()) continue;
        Gizmol* module = group.getChild(id);
        if (!module) continue;
        if (offset != 0) {
            Geometry place = module->getGeometries().empty() ? Geometry(0, 0, 0, 0) : module->getGeometry(0);
            place.x += offset;
            place.y += offset;
            module->setGeometry(place, 0);
        }
        if (!scene) continue;
        Body::create(scene, module, 30, 20, GLVector(0, 0, 0), GLColor(0, 0, 0.9f, 1));
        if (select) {
            std::vector<GLObject*> bodies;
            scene->collectObjectsOf(module, bodies);
            for (GLObject* body : bodies) body->setSelected(true);
        }
    }
    if (!scene) return;
    for (const LinkDescription& link : group.getLinks()) {
        if (std::find(linksBefore.begin(), linksBefore.end(), link) != linksBefore.end()) continue;
        if (Cable* cable = scene->addCable(link))
            if (select) cable->setSelected(true);
    }
}

}  // namespace sarnox
