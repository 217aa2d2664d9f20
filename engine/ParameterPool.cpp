// Registering linkable parameters, making and removing parameter links, refusing loops.
#include "engine/ParameterPool.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_set>

#include "engine/Parameter.h"
#include "engine/ParameterPoolObserver.h"
#include "engine/ParameterSource.h"
#include "engine/ParameterSourceGroup.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {
using KeepLinkRows = ParameterPoolObserver::KeepLinkRows;

// A link touches a source when the parameter at either end belongs to it, so removeSource drops
// links leaving the source as well as links into it. A null end never matches.
bool touches(const ParameterLink& link, const ParameterSource& source) {
    return (link.source && link.source->getOwner() == &source) || (link.target && link.target->getOwner() == &source);
}
}  // namespace

void ParameterPool::clear() {
    // links_ is left as is, which is why removeParameter still finds links of parameters that are
    // no longer registered.
    parameters_.clear();
    if (gui_) gui_->clearAll();
}

void ParameterPool::addGroup(ParameterSourceGroup& group) {
    if (group.hasParentGroup()) addSource(group.groupSource());
    std::vector<ParameterSource*> children;
    group.getChildSources(children);
    for (ParameterSource* child : children) {
        if (!child) continue;
        // A nested group recurses instead of registering as a plain module. Inside that call,
        // hasParentGroup holds, so its own exported parameters are registered too.
        if (auto* nested = dynamic_cast<ParameterSourceGroup*>(child))
            addGroup(*nested);
        else
            addSource(*child);
    }
}

void ParameterPool::addSource(ParameterSource& source) {
    std::vector<Parameter*> linkable;
    source.getLinkableParameters(linkable);
    for (Parameter* parameter : linkable) addParameter(parameter);
}

void ParameterPool::addParameter(Parameter* parameter) {
    if (!parameter) return;
    // operator[] creates the owner's entry on first sight. A new entry always gets the parameter
    // pushed, so no empty vector is left behind here.
    std::vector<Parameter*>& ofOwner = parameters_[parameter->getOwner()];
    const int id = parameter->getId();
    // Matching on id as well as address means a second object with id 3 from the same owner is
    // ignored, and the window never hears of it.
    for (const Parameter* registered : ofOwner)
        if (registered == parameter || registered->getId() == id) return;
    ofOwner.push_back(parameter);
    if (gui_) gui_->addParameter(parameter);
}

void ParameterPool::removeSource(ParameterSource& source) {
    std::vector<ParameterLink> touching;
    // The links are copied out first because forgetLink erases from links_, which would break a
    // loop running over links_ itself.
    getLinksOf(source, touching);
    for (const ParameterLink& link : touching) {
        // The link is removed from the source parameter's owner, which may be another module. For
        // A.1 -> B.2, removing B makes A drop its link 1 -> B.2.
        if (ParameterSource* owner = link.source->getOwner()) owner->removeLink(link.source->getId(), link.target);
        forgetLink(link);
    }
    // Erasing by address drops all of the source's registered parameters in one step.
    parameters_.erase(&source);
    if (gui_) gui_->removeSource(source, KeepLinkRows::No);
}

void ParameterPool::removeParameter(Parameter* parameter) {
    if (!parameter) return;
    // Links first, whether or not the parameter is still registered: after
    // clear() its links are still recorded, and the caller is about to delete it.
    std::vector<ParameterLink> involving;
    // The links are collected before any is forgotten, for the same reason as in removeSource.
    for (const ParameterLink& link : links_)
        if (link.source == parameter || link.target == parameter) involving.push_back(link);
    for (const ParameterLink& link : involving) {
        if (ParameterSource* linkOwner = link.source->getOwner())
            linkOwner->removeLink(link.source->getId(), link.target);
        forgetLink(link);
    }

    bool registered = false;
    auto owner = parameters_.find(parameter->getOwner());
    if (owner != parameters_.end()) {
        auto found = std::find(owner->second.begin(), owner->second.end(), parameter);
        if (found != owner->second.end()) {
            registered = true;
            owner->second.erase(found);
            // Dropping an owner entry once it is empty keeps parameters_ free of empty vectors, as
            // addParameter does.
            if (owner->second.empty()) parameters_.erase(owner);
        }
    }
    // The window is told only when a registration or a link actually went away.
    if (gui_ && (registered || !involving.empty())) gui_->removeParameter(parameter, KeepLinkRows::No);
}

void ParameterPool::setGui(ParameterPoolObserver* gui) {
    gui_ = gui;
    if (!gui_) return;
    // Replaying links_ lets a window attached late show the links made before it.
    for (const ParameterLink& link : links_) gui_->addLinkItem(link.source, link.target);
}

bool ParameterPool::link(Parameter* source, Parameter* target, Quiet quiet) {
    ParameterSource* owner = source ? source->getOwner() : nullptr;
    if (!owner || !target) return false;  // the caller passed a parameter that belongs to no module

    std::vector<ParameterLink> existing;
    owner->getLinks(existing);
    // Every link of the owner is checked, including direct ones, not only those leaving source. So
    // if A.1 -> B.2 exists, A.3 -> B.2 is refused.
    for (const ParameterLink& link : existing) {
        if (link.target == target) {
            UserNotifier::error(tr("Error"), tr("Already linked"));
            return false;
        }
    }
    // The new link closes a cycle exactly when the source is already reachable from the target.
    // Because a parameter reaches itself, linking a parameter to itself is refused as circular.
    // With A -> B in place, linking B -> A finds isReachable(A, B) true.
    if (isReachable(target, source)) {
        UserNotifier::error(tr("Error"), tr("Circular link detected.\nNot linking parameters"));
        return false;
    }

    owner->addLink(source->getId(), target);
    if (quiet == Quiet::No && gui_) gui_->addLinkItem(source, target);
    links_.push_back(ParameterLink{source, target});
    return true;
}

bool ParameterPool::isReachable(Parameter* from, Parameter* to) const {
    if (!from) return false;
    // Depth first over every link, pool links and direct ones alike; a
    // visited set keeps the walk finite whatever the links look like.
    std::vector<Parameter*> pending{from};
    std::unordered_set<Parameter*> visited{from};
    std::vector<ParameterLink> links;
    while (!pending.empty()) {
        // pending is used as a stack (last in, first out), so the walk is depth first.
        Parameter* current = pending.back();
        pending.pop_back();
        if (current == to) return true;
        ParameterSource* owner = current->getOwner();
        if (!owner) continue;
        links.clear();
        owner->getLinks(links);
        const int id = current->getId();
        for (const ParameterLink& link : links) {
            // The owner's table holds the links of all its parameters, so only links whose source
            // id matches the current parameter are followed. Links with a null end are skipped.
            if (!link.source || !link.target || link.source->getId() != id) continue;
            // insert reports false for an already visited target, so each parameter is pushed at
            // most once.
            if (visited.insert(link.target).second) pending.push_back(link.target);
        }
    }
    return false;
}

void ParameterPool::unlink(Parameter* source, Parameter* target, Quiet quiet) {
    ParameterSource* owner = source ? source->getOwner() : nullptr;
    if (!owner || !target) return;
    owner->removeLink(source->getId(), target);
    if (quiet == Quiet::No && gui_) gui_->removeLinkItem(source, target);
    // The pool entry is forgotten even when the owner held no matching link.
    forgetLink(ParameterLink{source, target});
}

void ParameterPool::getLinksOf(const ParameterSource& source, std::vector<ParameterLink>& out) const {
    for (const ParameterLink& link : links_)
        if (touches(link, source)) out.push_back(link);
}

bool ParameterPool::contains(const Parameter* parameter) const {
    if (!parameter) return false;
    auto owner = parameters_.find(parameter->getOwner());
    return owner != parameters_.end() &&
           std::find(owner->second.begin(), owner->second.end(), parameter) != owner->second.end();
}

void ParameterPool::getParameters(std::vector<Parameter*>& out) const {
    struct Entry {
        std::string ownerId;
        int id;
        Parameter* parameter;
    };
    std::vector<Entry> entries;
    for (const auto& [owner, parameters] : parameters_)
        for (Parameter* parameter : parameters)
            entries.push_back(Entry{owner ? owner->getId() : std::string(), parameter->getId(), parameter});
    // Owner ids compare as text, so "UID_10" sorts before "UID_2". An owner that is null gets an
    // empty string and sorts first. stable_sort keeps registration order among equal keys.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.ownerId, a.id) < std::tie(b.ownerId, b.id);
    });
    for (const Entry& entry : entries) out.push_back(entry.parameter);
}

void ParameterPool::forgetLink(const ParameterLink& link) {
    // Only the first equal pair is erased.
    auto found = std::find(links_.begin(), links_.end(), link);
    if (found != links_.end()) links_.erase(found);
}

}  // namespace sarnox
