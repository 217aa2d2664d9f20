// Parameter tables, parameter links and change notification of a parameter source.
//
// Implementation notes: the processing thread notifies changes inside its
// block, while it holds the engine lock; both tables change only under that
// lock, on the GUI thread. The notification walk keeps no iterator across a
// call: it looks the run of links leaving the id up again before every step
// and takes the k-th entry, so a hook that edits the links (on the GUI thread)
// never leaves the walk with a dangling position. The walk allocates nothing.
#include "engine/ParameterSource.h"

#include <algorithm>
#include <cassert>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/VirtualParameter.h"

namespace sarnox {

ParameterSource::~ParameterSource() {
    // Delete the parameters first (a virtual parameter unlinks itself from its
    // target's owner as it goes), then empty both tables.
    std::map<int, std::unique_ptr<Parameter>> owned;
    owned.swap(parameters_);
    owned.clear();
    parameterLinks_.clear();
}

std::string ParameterSource::getValueText(const Parameter& parameter) const {
    std::string text;
    parameter.getString(text);
    text += ' ';
    text += parameter.getUnit();
    return text;
}

bool ParameterSource::setParameter(int id, const Parameter& from) {
    Parameter* parameter = getParameter(id);
    if (!parameter) return false;
    parameter->assign(from);
    return true;
}

bool ParameterSource::setParameterBool(int id, bool value) {
    Parameter* parameter = getParameter(id);
    return parameter && parameter->setBool(value);
}

bool ParameterSource::setParameterString(int id, const std::string& value) {
    Parameter* parameter = getParameter(id);
    return parameter && parameter->setString(value);
}

bool ParameterSource::setParameterInt(int id, int value) {
    Parameter* parameter = getParameter(id);
    return parameter && parameter->setInt(value);
}

bool ParameterSource::setParameterFloat(int id, float value) {
    Parameter* parameter = getParameter(id);
    return parameter && parameter->setFloat(value);
}

bool ParameterSource::setParameterEnabled(int id, bool enabled) {
    Parameter* parameter = getParameter(id);
    if (!parameter) return false;
    parameter->setEnabled(enabled);
    return true;
}

Parameter* ParameterSource::getParameter(int id) const {
    auto found = parameters_.find(id);
    return found == parameters_.end() ? nullptr : found->second.get();
}

void ParameterSource::addLink(int id, Parameter* target) {
    EngineLockGuard guard;
    addLinkLocked(id, target);
}

void ParameterSource::addLinkLocked(int id, Parameter* target) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    auto after = std::upper_bound(parameterLinks_.begin(), parameterLinks_.end(), id,
                                  [](int wanted, const OutgoingLink& link) { return wanted < link.id; });
    parameterLinks_.insert(after, OutgoingLink{id, target});
    if (!target) return;
    // Tell the owner of the parameter the link really moves (through a group's
    // exported parameters) that it may now change on the processing thread. A
    // group's exported parameter linking itself from its own target is the echo
    // path, which never moves that target.
    const Parameter* source = getParameter(id);
    Parameter* moved = target;
    while (auto* stand = dynamic_cast<VirtualParameter*>(moved)) {
        if (!stand->getTarget() || stand->getTarget() == source) return;
        moved = stand->getTarget();
    }
    if (ParameterSource* owner = moved->getOwner()) owner->parameterFollowsLink(moved->getId());
}

void ParameterSource::removeLink(int id, Parameter* target) {
    EngineLockGuard guard;
    removeLinkLocked(id, target);
}

void ParameterSource::removeLinkLocked(int id, Parameter* target) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    if (!target) return;
    const int targetId = target->getId();
    ParameterSource* targetOwner = target->getOwner();
    parameterLinks_.erase(std::remove_if(parameterLinks_.begin(), parameterLinks_.end(),
                                         [&](const OutgoingLink& link) {
                                             return link.id == id && link.target->getId() == targetId &&
                                                    link.target->getOwner() == targetOwner;
                                         }),
                          parameterLinks_.end());
}

std::pair<std::size_t, std::size_t> ParameterSource::linkRange(int id) const {
    auto range = std::equal_range(parameterLinks_.begin(), parameterLinks_.end(), OutgoingLink{id, nullptr},
                                  [](const OutgoingLink& a, const OutgoingLink& b) { return a.id < b.id; });
    return {static_cast<std::size_t>(range.first - parameterLinks_.begin()),
            static_cast<std::size_t>(range.second - parameterLinks_.begin())};
}

void ParameterSource::notifyParameterChanged(int id) {
    Parameter* changed = getParameter(id);
    if (!changed) return;
    parameterChanged(id);
    for (std::size_t step = 0;; ++step) {
        auto [first, last] = linkRange(id);
        if (first + step >= last) break;
        Parameter* target = parameterLinks_[first + step].target;
        ParameterSource* owner = target->getOwner();
        if (!owner) continue;
        const int targetId = target->getId();
        owner->setParameter(targetId, *changed);
        owner->notifyParameterChanged(targetId);
    }
}

void ParameterSource::getLinkableParameters(std::vector<Parameter*>& out) {
    for (const auto& [id, parameter] : parameters_)
        if (parameter->isLinkable()) out.push_back(parameter.get());
}

void ParameterSource::getExportableParameters(std::vector<Parameter*>& out) {
    for (const auto& [id, parameter] : parameters_)
        if (parameter->isExportable()) out.push_back(parameter.get());
}

void ParameterSource::getParameters(std::vector<Parameter*>& out) const {
    for (const auto& [id, parameter] : parameters_) out.push_back(parameter.get());
}

void ParameterSource::getLinks(std::vector<ParameterLink>& out) const {
    for (const OutgoingLink& link : parameterLinks_) out.push_back(ParameterLink{getParameter(link.id), link.target});
}

Parameter* ParameterSource::addParameter(std::unique_ptr<Parameter> parameter) {
    EngineLockGuard guard;
    return addParameterLocked(std::move(parameter));
}

Parameter* ParameterSource::addParameterLocked(std::unique_ptr<Parameter> parameter) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    assert(parameter && "a subclass entered no parameter");
    const int id = parameter->getId();
    auto [position, inserted] = parameters_.try_emplace(id, nullptr);
    // A subclass entered two parameters under one id; the first one stays.
    assert(inserted && "parameter id entered twice");
    if (inserted) position->second = std::move(parameter);
    return position->second.get();
}

std::unique_ptr<Parameter> ParameterSource::takeParameter(int id) {
    EngineLockGuard guard;
    return takeParameterLocked(id);
}

std::unique_ptr<Parameter> ParameterSource::takeParameterLocked(int id) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    auto found = parameters_.find(id);
    if (found == parameters_.end()) return nullptr;
    std::unique_ptr<Parameter> parameter = std::move(found->second);
    parameters_.erase(found);
    return parameter;
}

}  // namespace sarnox
