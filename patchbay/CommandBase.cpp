// The base of the patchbay's undoable commands: the modified mark, the title, and taking modules out and showing them.
#include "patchbay/CommandBase.h"

#include <algorithm>
#include <map>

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

namespace {

/// Changes of the layout or its file that no command made (user edits that
/// apply directly, saves), counted for the whole program.
unsigned long changesOutsideHistory = 0;

}  // namespace

void CommandBase::noteLayoutChangedOutsideHistory() { ++changesOutsideHistory; }

void CommandBase::doPrologue() {
    // The flag is noted at every Do, not only the first: a Redo after a user
    // edit must not give an Undo the clean state from before that edit.
    GizmolGroup* shown = patchbay_ ? patchbay_->shownGroup() : nullptr;
    if (shown) {
        savedModified_ = shown->isModified();
        shown->setModified(true);
    }
    // The shell's mark counts as a change outside the history when a user
    // edit asks for it; this command's own mark is in the history.
    const unsigned long before = changesOutsideHistory;
    PatchbayShell::current().markShownLayoutModified();
    changesOutsideHistory = before;
    changesOutsideHistoryAtDo_ = changesOutsideHistory;
}

void CommandBase::undoPrologue() {
    if (patchbay_)
        if (GizmolGroup* shown = patchbay_->shownGroup())
            shown->setModified(savedModified_ || changesOutsideHistory != changesOutsideHistoryAtDo_);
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

std::vector<CommandBase::SavedParameterLink> CommandBase::noteParameterLinks(const GizmolGroup& group,
                                                                           const std::vector<std::string>& ids) {
    ParameterPool& pool = ParameterPool::instance();
    std::vector<ParameterLink> links;
    for (const std::string& id : ids) {
        Gizmol* module = group.getChild(id);
        if (!module) continue;
        std::vector<ParameterSource*> sources;
        collectSourcesOf(*module, sources);
        for (ParameterSource* source : sources) {
            pool.getLinksOf(*source, links);
            source->getLinks(links);
        }
    }
    std::vector<SavedParameterLink> saved;
    for (const ParameterLink& link : links) {
        if (!link.source || !link.target || !link.source->getOwner() || !link.target->getOwner()) continue;
        SavedParameterLink noted{link.source->getOwner()->getId(), link.source->getId(),
                                 link.target->getOwner()->getId(), link.target->getId()};
        if (std::find(saved.begin(), saved.end(), noted) == saved.end()) saved.push_back(noted);
    }
    return saved;
}

namespace {

Parameter* parameterOf(const std::string& owner, int id, const std::map<std::string, std::string>& remap) {
    const auto renamed = remap.find(owner);
    Gizmol* module = findGizmolById(renamed == remap.end() ? owner : renamed->second);
    return module ? module->getParameter(id) : nullptr;
}

bool isLinked(Parameter& source, Parameter& target) {
    std::vector<ParameterLink> links;
    if (ParameterSource* owner = source.getOwner()) owner->getLinks(links);
    const ParameterLink wanted{&source, &target};
    if (std::find(links.begin(), links.end(), wanted) != links.end()) return true;
    const std::vector<ParameterLink>& pooled = ParameterPool::instance().getLinks();
    return std::find(pooled.begin(), pooled.end(), wanted) != pooled.end();
}

}  // namespace

void CommandBase::restoreParameterLinks(const std::vector<SavedParameterLink>& links,
                                        const std::map<std::string, std::string>& remap) {
    ParameterPool& pool = ParameterPool::instance();
    for (const SavedParameterLink& saved : links) {
        Parameter* source = parameterOf(saved.sourceOwner, saved.sourceId, remap);
        Parameter* target = parameterOf(saved.targetOwner, saved.targetId, remap);
        if (!source || !target || isLinked(*source, *target)) continue;
        pool.link(source, target);
    }
}

CommandBase::DrawingOff::DrawingOff() : wasOn_(PatchbayShell::current().isDrawingEnabled()) {
    PatchbayShell::current().setDrawingEnabled(false);
}

CommandBase::DrawingOff::~DrawingOff() { PatchbayShell::current().setDrawingEnabled(wasOn_); }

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
