// A group's exported parameter forwarding to a parameter of an inner module.
#include "engine/VirtualParameter.h"

#include <cmath>

#include "engine/ParameterSource.h"

namespace sarnox {

namespace {
// A real change smaller than this is no change (ends the echo of the polyphony
// voices and of links into the exported parameter).
constexpr float kSameValue = 0.00001f;

// Sets the target through its owner's setter and, when that took, notifies the owner.
template <typename Setter, typename Value>
bool setOnTarget(Parameter* target, Setter set, const Value& value) {
    // A null target, or a target without an owner, gives false with no call, so every setter of a
    // parameter without a target fails quietly.
    ParameterSource* owner = target ? target->getOwner() : nullptr;
    if (!owner) return false;
    const int targetId = target->getId();
    // Calls the member-function pointer with the target's id, so the value goes through the
    // owner's own setter rather than into the target directly.
    const bool ok = (owner->*set)(targetId, value);
    // Notifying only on success keeps a refused value from reaching the group and the target's
    // links; this notification is also what comes back into assign through the link.
    if (ok) owner->notifyParameterChanged(targetId);
    return ok;
}

}  // namespace

// The base is built with an empty name, the NoGui widget and a linear curve; the target's type and
// name replace these below, and the widget is held in widget_.
VirtualParameter::VirtualParameter(ParameterSource* group, int id, Parameter* target)
    : Parameter(group, id, std::string(), true, ParameterWidget::NoGui, true, ParameterCurve::Linear),
      target_(target),
      widget_(ParameterWidget::NoGui) {
    // Without a target it stays a blank parameter: no link is made, and every forwarding method
    // below falls back to the base or to 0.
    if (!target_) return;
    // Registering this as a link target under the target's id routes the target's notifications to
    // the group; the destructor removes the same pair.
    if (ParameterSource* owner = target_->getOwner()) owner->addLink(target_->getId(), this);
    widget_ = target_->getWidget();
    // changeType sets the base's type, which assign switches on through Parameter::getType.
    changeType(target_->getType());
    setName(target_->getName());
}

VirtualParameter::~VirtualParameter() {
    if (!target_) return;
    if (ParameterSource* owner = target_->getOwner()) owner->removeLink(target_->getId(), this);
}

ParameterType VirtualParameter::getType() const { return target_ ? target_->getType() : Parameter::getType(); }
ParameterWidget VirtualParameter::getWidget() const { return widget_; }
bool VirtualParameter::isLinkable() const { return target_ ? target_->isLinkable() : Parameter::isLinkable(); }
bool VirtualParameter::isEnabled() const { return target_ ? target_->isEnabled() : Parameter::isEnabled(); }
void VirtualParameter::setEnabled(bool enabled) {
    if (target_) target_->setEnabled(enabled);
}
bool VirtualParameter::isSaveable() const { return false; }
void VirtualParameter::setSaveable(bool) {}
bool VirtualParameter::isExportable() const { return target_ ? target_->isExportable() : Parameter::isExportable(); }

// Without a target the getters answer false and leave out unchanged.
bool VirtualParameter::getBool(bool& out) const { return target_ && target_->getBool(out); }
bool VirtualParameter::getString(std::string& out) const { return target_ && target_->getString(out); }
bool VirtualParameter::getFloat(float& out) const { return target_ && target_->getFloat(out); }
bool VirtualParameter::getInt(int& out) const { return target_ && target_->getInt(out); }

bool VirtualParameter::setFloat(float value) {
    return setOnTarget(target_, &ParameterSource::setParameterFloat, value);
}

bool VirtualParameter::setBool(bool value) { return setOnTarget(target_, &ParameterSource::setParameterBool, value); }

bool VirtualParameter::setString(const std::string& value) {
    return setOnTarget(target_, &ParameterSource::setParameterString, value);
}

bool VirtualParameter::setInt(int value) { return setOnTarget(target_, &ParameterSource::setParameterInt, value); }

bool VirtualParameter::reservedHookA(void* first, void* second) {
    return target_ && target_->reservedHookA(first, second);
}
bool VirtualParameter::reservedHookB(void* first, void* second) {
    return target_ && target_->reservedHookB(first, second);
}

bool VirtualParameter::fromNormalized(double x, float& out) const { return target_ && target_->fromNormalized(x, out); }
// Without a target the position is 0 and the range getters below answer 0.
double VirtualParameter::toNormalized() const { return target_ ? target_->toNormalized() : 0.0; }

std::uint16_t VirtualParameter::getPrecision() const { return target_ ? target_->getPrecision() : 0; }
float VirtualParameter::getMin() const { return target_ ? target_->getMin() : 0.0f; }
float VirtualParameter::getMax() const { return target_ ? target_->getMax() : 0.0f; }
float VirtualParameter::getStep() const { return target_ ? target_->getStep() : 0.0f; }
float VirtualParameter::getUserMin() const { return target_ ? target_->getUserMin() : 0.0f; }
float VirtualParameter::getUserMax() const { return target_ ? target_->getUserMax() : 0.0f; }
bool VirtualParameter::setUserMin(float userMin) { return target_ && target_->setUserMin(userMin); }
bool VirtualParameter::setUserMax(float userMax) { return target_ && target_->setUserMax(userMax); }

const std::vector<std::string>& VirtualParameter::getChoices() const {
    return target_ ? target_->getChoices() : Parameter::getChoices();
}
void VirtualParameter::setChoices(const std::vector<std::string>& choices) {
    if (target_) target_->setChoices(choices);
}
bool VirtualParameter::addChoice(const std::string& choice) { return target_ && target_->addChoice(choice); }
bool VirtualParameter::removeChoice(const std::string& choice) { return target_ && target_->removeChoice(choice); }

Parameter& VirtualParameter::assign(const Parameter& other) {
    // The target's own change comes back here through the link the virtual
    // parameter keeps on it; the target already holds that value. Comparing
    // instead would not end the echo: through a curve whose round trip is not
    // exact (the cube curves) the value drifts a little on every pass.
    if (&other == this || &other == target_ || !target_) return *this;
    ParameterSource* owner = target_->getOwner();
    if (!owner) return *this;
    const int targetId = target_->getId();
    // Switches on the type copied at construction, not on the target's current type; a type with
    // no case below changes nothing.
    switch (Parameter::getType()) {
        case ParameterType::Real: {
            float current = 0.0f, next = 0.0f;
            // The value moves by control position: other's position is mapped through the target's
            // curve and user range, so the target lands at the same position, not necessarily the
            // same number.
            if (!target_->getFloat(current) || !target_->fromNormalized(other.toNormalized(), next)) break;
            // The difference is taken in double: 0.5 against 0.500004 is no change, while 0.5
            // against 0.50002 is set and notified.
            if (std::fabs(double(next) - double(current)) > double(kSameValue)) {
                owner->setParameterFloat(targetId, next);
                owner->notifyParameterChanged(targetId);
            }
            break;
        }
        case ParameterType::String: {
            std::string text, current;
            // If either read fails, the target is left untouched; text is compared exactly, with
            // no tolerance.
            if (!other.getString(text) || !target_->getString(current)) break;
            if (text != current) {
                owner->setParameterString(targetId, text);
                owner->notifyParameterChanged(targetId);
            }
            break;
        }
        case ParameterType::Boolean: {
            bool value = false, current = false;
            if (!other.getBool(value) || !target_->getBool(current)) break;
            if (value != current) {
                owner->setParameterBool(targetId, value);
                owner->notifyParameterChanged(targetId);
            }
            break;
        }
    }
    // Returns this in every case, so the result does not tell a caller whether the target moved.
    return *this;
}

// Without a target this is the base's unit, as getChoices and getType also fall back to the base.
const std::string& VirtualParameter::getUnit() const { return target_ ? target_->getUnit() : Parameter::getUnit(); }

}  // namespace sarnox
