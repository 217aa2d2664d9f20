// Wrapping a child into a polyphony adapter and unwrapping it, with its links, body and parameter links.
//
// Implementation notes. The module that goes leaves the group (and with it
// its links) in one locked step, the module that comes joins with its links
// in another; between the two the processing thread simply does not reach
// either. Cloning the voices happens between them, off the lock. Cables go
// before the bodies they join, and are made after the new body.
#include "patchbay/PolyphonySwapCommand.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "engine/PolyphonicGizmol.h"
#include "engine/VirtualParameter.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/Scene.h"

namespace sarnox {

namespace {

// The colour of every body showModule makes, for the adapter and for the module put back.
const GLColor kBodyColor(0, 0, 0.9f, 1);

// A group is registered with the pool as a group, any other module as a single source; used when a
// plain module comes back into the group.
void registerWithPool(Gizmol& module) {
    if (auto* group = dynamic_cast<GizmolGroup*>(&module))
        ParameterPool::instance().addGroup(*group);
    else
        ParameterPool::instance().addSource(module);
}

// A link keeps its channel only when both sides have that index with the same type: output 3 of a
// module with 4 outputs, moved to an adapter with 2, is false, so the link is dropped.
bool sameChannel(const std::vector<ChannelInfo>& from, const std::vector<ChannelInfo>& to, std::uint16_t channel) {
    return channel < from.size() && channel < to.size() && from[channel].type == to[channel].type;
}

}  // namespace

PolyphonySwapCommand::PolyphonySwapCommand(const std::string& name, Patchbay* patchbay, const std::string& groupId)
    : CommandBase(name, patchbay), groupId_(groupId) {}

PolyphonicGizmol* PolyphonySwapCommand::adapterIn(const GizmolGroup& group, const std::string& adapterId) {
    // Null when the child is missing or is not an adapter.
    return dynamic_cast<PolyphonicGizmol*>(group.getChild(adapterId));
}

PolyphonicGizmol* PolyphonySwapCommand::adapterAround(const GizmolGroup& group, const std::string& moduleId) {
    // The first child adapter whose voice 0 has the module's id; null when none.
    for (const std::string& id : group.getChildIds())
        if (PolyphonicGizmol* adapter = adapterIn(group, id))
            if (Gizmol* voice = adapter->getVoiceZero(); voice && voice->getId() == moduleId) return adapter;
    return nullptr;
}

// Both ends are checked, so a link from the gone module to itself is repointed at both ends; out
// is already written when the answer is false.
bool PolyphonySwapCommand::repoint(const LinkDescription& link, const std::string& fromId, const std::string& toId,
                                   const std::vector<ChannelInfo>& fromInputs,
                                   const std::vector<ChannelInfo>& fromOutputs,
                                   const std::vector<ChannelInfo>& toInputs,
                                   const std::vector<ChannelInfo>& toOutputs, LinkDescription& out) {
    out = link;
    if (link.producerId == fromId) {
        if (!sameChannel(fromOutputs, toOutputs, link.producerChannel)) return false;
        out.producerId = toId;
    }
    if (link.listenerId == fromId) {
        if (!sameChannel(fromInputs, toInputs, link.listenerChannel)) return false;
        out.listenerId = toId;
    }
    return true;
}

PolyphonySwapCommand::DroppedExports PolyphonySwapCommand::noteExportsOf(const GizmolGroup& group,
                                                                         const Gizmol& module) {
    // Exports and links are noted by ids and names, so they can be rebuilt after the module was
    // taken out and put back as another object.
    DroppedExports dropped;
    std::vector<const Parameter*> exports;
    for (VirtualParameter* exported : group.getVirtualParameters()) {
        Parameter* target = exported->getTarget();
        // Only exports whose target belongs to this module are noted; getOwner is compared with
        // the module seen as a ParameterSource.
        if (!target || target->getOwner() != static_cast<const ParameterSource*>(&module)) continue;
        dropped.exports.push_back({exported->getId(), target->getId(), exported->getName(), exported->getWidget()});
        exports.push_back(exported);
    }
    for (const ParameterLink& link : ParameterPool::instance().getLinks()) {
        const bool touches = std::find(exports.begin(), exports.end(), link.source) != exports.end() ||
                             std::find(exports.begin(), exports.end(), link.target) != exports.end();
        // A parameter link is noted when either end is one of these exports; one whose ends have
        // no owner is skipped, as it cannot be named by owner id.
        if (!touches || !link.source->getOwner() || !link.target->getOwner()) continue;
        dropped.links.push_back({link.source->getOwner()->getId(), link.source->getId(),
                                 link.target->getOwner()->getId(), link.target->getId()});
    }
    return dropped;
}

void PolyphonySwapCommand::restoreExports(GizmolGroup& group, Gizmol& module, const DroppedExports& dropped) {
    ParameterPool& pool = ParameterPool::instance();
    for (const DroppedExports::Export& noted : dropped.exports) {
        Parameter* target = module.getParameter(noted.targetId);
        // An export is rebuilt only when the module still has its target and the group does not
        // already use the id, so a repeated restore adds no duplicate.
        if (!target || group.getParameter(noted.id)) continue;
        auto exported = std::make_unique<VirtualParameter>(&group, noted.id, target);
        exported->setName(noted.name);
        exported->setWidget(noted.widget);
        // The pointer is taken before the move, which leaves exported empty.
        VirtualParameter* made = exported.get();
        // Registered with the pool only when the group accepts it and itself has a parent group.
        if (group.addVirtualParameter(std::move(exported)) && group.getParentGroup()) pool.addParameter(made);
    }
    restoreParameterLinks(dropped.links);
}

// Cables of the links go first, then every scene object of the module; with no scene, or no body,
// the box answers found false.
PolyphonySwapCommand::Box PolyphonySwapCommand::takeBodies(Scene* scene, Gizmol& module,
                                                           const std::vector<LinkDescription>& links) {
    Box box;
    if (!scene) return box;
    for (const LinkDescription& link : links) removeCables(*scene, link);
    std::vector<GLObject*> bodies;
    scene->collectObjectsOf(&module, bodies);
    for (GLObject* object : bodies) {
        // The last body read gives the box.
        if (auto* body = dynamic_cast<Body*>(object)) {
            const GLVector place = body->getPosition();
            box.x = place.x;
            box.y = place.y;
            box.z = place.z;
            box.width = static_cast<int>(body->getWidth());
            box.height = static_cast<int>(body->getHeight());
            box.found = true;
        }
        // Each object is removed from the scene before it is deleted.
        scene->removeChild(object);
        delete object;
    }
    return box;
}

void PolyphonySwapCommand::showModule(Scene* scene, Gizmol& module, const Box& box,
                                      const std::vector<LinkDescription>& links) {
    if (!scene) return;
    Body::create(scene, &module, box.width, box.height, GLVector(box.x, box.y, box.z), kBodyColor);
    // Only the links passed are drawn, so a dropped link gets no cable.
    for (const LinkDescription& link : links) scene->addCable(link);
}

Gizmol* PolyphonySwapCommand::placeLocked(GizmolGroup& group, std::unique_ptr<Gizmol> incoming,
                                          const std::string& goneId, const std::vector<ChannelInfo>& goneInputs,
                                          const std::vector<ChannelInfo>& goneOutputs,
                                          const std::vector<LinkDescription>& linksBefore,
                                          const std::vector<LinkDescription>* exactLinks,
                                          std::vector<LinkDescription>& made) {
    // made lists only the links the group accepted; it stays empty when the group refuses the
    // module.
    made.clear();
    // Id and channels are read before the move into the group and outside the lock.
    const std::string incomingId = incoming->getId();
    const std::vector<ChannelInfo> inputs = incoming->getInputChannels();
    const std::vector<ChannelInfo> outputs = incoming->getOutputChannels();
    // Held to the end: clearing outputs, adding the child and adding its links are one locked
    // step.
    const EngineLockGuard lock;
    incoming->clearOutputs();
    Gizmol* placed = group.addChildLocked(std::move(incoming));
    if (!placed) return nullptr;
    // Exact links are added as given, so their ids must already name the incoming module.
    if (exactLinks) {
        for (const LinkDescription& link : *exactLinks)
            if (group.addLinkLocked(link)) made.push_back(link);
        return placed;
    }
    // A link the new module has no channel for is dropped; so is one the group refuses.
    for (const LinkDescription& link : linksBefore) {
        LinkDescription repointed;
        if (!repoint(link, goneId, incomingId, goneInputs, goneOutputs, inputs, outputs, repointed)) continue;
        if (group.addLinkLocked(repointed)) made.push_back(repointed);
    }
    return placed;
}

PolyphonySwapCommand::Swap PolyphonySwapCommand::wrap(GizmolGroup& group, const std::string& moduleId,
                                                      const PolyphonySettings& settings,
                                                      const std::string& adapterId,
                                                      const std::vector<LinkDescription>* exactLinks) {
    // done stays false on every early return; linksBefore and dropped may still be filled.
    Swap swap;
    Gizmol* module = group.getChild(moduleId);
    if (!module) return swap;

    // Note what the module's departure takes with it.
    Scene* scene = sceneShowing(&group);
    swap.linksBefore = group.getLinksOf(moduleId);
    // Noted under the module's id, so they can be restored under the adapter's.
    const std::vector<SavedParameterLink> parameterLinks = noteParameterLinks(group, {moduleId});
    const std::vector<ChannelInfo> inputs = module->getInputChannels();
    const std::vector<ChannelInfo> outputs = module->getOutputChannels();
    swap.dropped = noteExportsOf(group, *module);
    // Bodies and cables are taken while the module is still in the group and in the pool.
    const Box box = takeBodies(scene, *module, swap.linksBefore);

    // The module leaves the group and the pool, its links and the group's exports of it with it.
    ParameterPool::instance().removeSource(*module);
    std::unique_ptr<Gizmol> voice = group.removeChild(moduleId);
    if (!voice) return swap;

    // The adapter is made around it, its voices cloned outside the lock.
    std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, settings.voices);
    // A failed init hands the module back out of the adapter before the adapter is destroyed.
    if (made && !made->init()) {
        voice = made->takeGroup();
        made.reset();
    }
    if (!made) {
        // Not made: the module comes back as it was.
        if (!voice) return swap;
        std::vector<LinkDescription> back;
        // The module keeps its own id, so its old links go back as they were.
        Gizmol* again = placeLocked(group, std::move(voice), moduleId, inputs, outputs, swap.linksBefore,
                                    &swap.linksBefore, back);
        if (again) {
            registerWithPool(*again);
            restoreExports(group, *again, swap.dropped);
            restoreParameterLinks(parameterLinks);
            showModule(scene, *again, box, back);
        }
        return swap;
    }
    // A non-empty adapterId replaces the adapter's own; PolyphonizeCommand passes empty, so each
    // Do makes a new id.
    if (!adapterId.empty() && made->getId() != adapterId) made->setId(adapterId);
    // The voice count went to create, so only the three settings are given here.
    settings.applySettingsTo(*made);
    // Read before the move into the group.
    swap.newId = made->getId();

    // With exactLinks null the module's links are repointed to the adapter by channel; linksAfter
    // holds those made.
    Gizmol* adapter = placeLocked(group, std::move(made), moduleId, inputs, outputs, swap.linksBefore, exactLinks,
                                  swap.linksAfter);
    if (!adapter) return swap;
    // The adapter is registered as a single source, not as a group.
    ParameterPool::instance().addSource(*adapter);
    // Parameter links noted under the module's id come back on the adapter.
    restoreParameterLinks(parameterLinks, {{moduleId, swap.newId}});
    showModule(scene, *adapter, box, swap.linksAfter);
    swap.done = true;
    return swap;
}

PolyphonySwapCommand::Swap PolyphonySwapCommand::unwrap(GizmolGroup& group, const std::string& adapterId,
                                                        const std::vector<LinkDescription>* exactLinks,
                                                        const DroppedExports* exports) {
    Swap swap;
    PolyphonicGizmol* adapter = adapterIn(group, adapterId);
    // An adapter without voice 0 is left untouched.
    if (!adapter || !adapter->getVoiceZero()) return swap;

    Scene* scene = sceneShowing(&group);
    swap.linksBefore = group.getLinksOf(adapterId);
    const std::vector<SavedParameterLink> parameterLinks = noteParameterLinks(group, {adapterId});
    const std::vector<ChannelInfo> inputs = adapter->getInputChannels();
    const std::vector<ChannelInfo> outputs = adapter->getOutputChannels();
    const Box box = takeBodies(scene, *adapter, swap.linksBefore);

    // The adapter leaves; voice 0 comes out of it, the clones go with it.
    ParameterPool::instance().removeSource(*adapter);
    std::unique_ptr<Gizmol> gone = group.removeChild(adapterId);
    // Voice 0 is taken out before the adapter is destroyed, so only the clones go with it; adapter
    // is not used after this.
    std::unique_ptr<Gizmol> voice = adapter->takeGroup();
    gone.reset();
    // The module's own id, which it kept inside the adapter.
    swap.newId = voice->getId();

    Gizmol* placed =
        placeLocked(group, std::move(voice), adapterId, inputs, outputs, swap.linksBefore, exactLinks, swap.linksAfter);
    if (!placed) return swap;
    registerWithPool(*placed);
    // Exports come back only when noted ones are given, as PolyphonizeCommand's Undo does.
    if (exports) restoreExports(group, *placed, *exports);
    // Parameter links noted under the adapter's id come back on the module.
    restoreParameterLinks(parameterLinks, {{adapterId, swap.newId}});
    showModule(scene, *placed, box, swap.linksAfter);
    swap.done = true;
    return swap;
}

}  // namespace sarnox
