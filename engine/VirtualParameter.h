// A group's exported parameter: stands for a parameter of a module inside the group.
#pragma once

#include "engine/Parameter.h"

namespace sarnox {

/// A parameter of a group that stands for a target parameter of a module
/// inside it. Reading reads the target; setting sets the target through its
/// owner and notifies, so the inner module and every link of the target hear
/// of it; assigning (a parameter link, the polyphony adapter, the layout
/// reader) moves the target only when the value really changes.
///
/// It registers itself as a link target of its target, so every notification
/// of the target reaches the group (`setParameter` with the virtual id, then
/// the group's own notification of that id). That echo comes back into
/// `assign` with the target itself as the source, which changes nothing.
///
/// Its own fields are the owner (the group), the id, the name, the exportable
/// flag and the widget; everything else is the target's.
class VirtualParameter : public Parameter {
public:
    /// Stands for `target` as parameter `id` of `group`: links itself from the
    /// target, copies the target's widget, type and name (the rename is
    /// announced). GUI thread; takes the engine lock.
    VirtualParameter(ParameterSource* group, int id, Parameter* target);

    /// Removes exactly its own link from the target's owner.
    /// GUI thread; takes the engine lock.
    ~VirtualParameter() override;

    /// The target's type. Any thread; lock-free.
    ParameterType getType() const override;
    /// The own widget, first copied from the target. Any thread; lock-free.
    ParameterWidget getWidget() const override;
    /// The target's. Any thread; lock-free.
    bool isLinkable() const override;
    /// The target's. Any thread; lock-free.
    bool isEnabled() const override;
    /// Enables or disables the target. Any thread; lock-free.
    void setEnabled(bool enabled) override;
    /// Always false: the group saves its exported parameters its own way.
    /// Any thread; lock-free.
    bool isSaveable() const override;
    /// Does nothing. Any thread; lock-free.
    void setSaveable(bool saveable) override;
    /// The target's. Any thread; lock-free.
    bool isExportable() const override;

    /// The target's value. Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    bool getBool(bool& out) const override;
    /// The target's value text. Text: takes the engine lock unless held. Any thread; lock-free.
    bool getString(std::string& out) const override;
    /// The target's value. Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    bool getFloat(float& out) const override;
    /// The target's value. Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    bool getInt(int& out) const override;

    /// Sets the target through its owner's setParameterFloat and, when that
    /// succeeds, notifies the target's owner. Real and boolean: Any thread; lock-free.
    bool setFloat(float value) override;
    /// As setFloat, through setParameterBool. Real and boolean: Any thread; lock-free.
    bool setBool(bool value) override;
    /// As setFloat, through setParameterString. Text: takes the engine lock unless held.
    /// Real and boolean: Any thread; lock-free.
    bool setString(const std::string& value) override;
    /// As setFloat, through setParameterInt. Real and boolean: Any thread; lock-free.
    bool setInt(int value) override;

    /// The target's. Any thread; lock-free.
    bool reservedHookA(void* first, void* second) override;
    /// The target's. Any thread; lock-free.
    bool reservedHookB(void* first, void* second) override;

    /// Through the target's curve and user range. Any thread; lock-free.
    bool fromNormalized(double x, float& out) const override;
    /// The target's position. Any thread; lock-free.
    double toNormalized() const override;

    /// The target's. Any thread; lock-free.
    std::uint16_t getPrecision() const override;
    /// The target's. Any thread; lock-free.
    float getMin() const override;
    /// The target's. Any thread; lock-free.
    float getMax() const override;
    /// The target's. Any thread; lock-free.
    float getStep() const override;
    /// The target's. Any thread; lock-free.
    float getUserMin() const override;
    /// The target's. Any thread; lock-free.
    float getUserMax() const override;
    /// Moves the target's user range. GUI thread; takes no lock.
    bool setUserMin(float userMin) override;
    /// Moves the target's user range. GUI thread; takes no lock.
    bool setUserMax(float userMax) override;

    /// The target's choice list. GUI thread; takes no lock.
    const std::vector<std::string>& getChoices() const override;
    /// Appends to the target's list. GUI thread; takes the engine lock.
    void setChoices(const std::vector<std::string>& choices) override;
    /// Appends to the target's list. GUI thread; takes the engine lock.
    bool addChoice(const std::string& choice) override;
    /// Removes from the target's list. GUI thread; takes the engine lock.
    bool removeChoice(const std::string& choice) override;

    /// Moves the target to `other`'s control position (through the target's
    /// curve and user range), or to its text or truth value, when that differs
    /// from the target's current value (by more than 0.00001 for a real
    /// value); then notifies the target's owner. Nothing when `other` is this
    /// parameter or the target itself (the echo of the target's own change).
    /// Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    Parameter& assign(const Parameter& other) override;

    /// The target's unit. Any thread; lock-free.
    const std::string& getUnit() const override;

    /// The parameter it stands for. Any thread; lock-free.
    Parameter* getTarget() const { return target_; }
    /// Gives it another id. The parameter pool keeps finding it (it does not
    /// order by ids). GUI thread; takes no lock.
    void setId(int id) { changeId(id); }
    /// Sets the own widget. GUI thread; takes no lock.
    void setWidget(ParameterWidget widget) { widget_ = widget; }

private:
    Parameter* target_;
    ParameterWidget widget_;
};

}  // namespace sarnox
