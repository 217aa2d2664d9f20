// One named, typed setting of a module, with its range, curve, precision, unit and choices.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/NamedObject.h"

namespace sarnox {

class ParameterSource;

/// What a parameter holds.
enum class ParameterType : int { Real = 0, String = 1, Boolean = 2 };

/// The control an editor shows for a parameter.
enum class ParameterWidget : int {
    NoGui = 0,
    Slider = 1,
    Checkbox = 2,
    Choice = 3,
    TextBox = 4,
    TextArea = 5,
    Button = 6,
    FileSelector = 7,
    MediaPoolShortcut = 8,
    ToggleButton = 9,
};

/// How a real value maps to a control position from 0 to 1.
enum class ParameterCurve : int {
    Linear = 0,     ///< v = userMin + x * (userMax - userMin)
    Square = 1,     ///< v = userMin + x^2 * (userMax - userMin)
    Cube = 2,       ///< v = x^3 (ignores both ranges)
    Frequency = 3,  ///< v = 20 * 2^(10 x): 20 Hz at 0, 20480 Hz at 1
    Gain10dB = 4,   ///< v = x^3 * sqrt(10): up to +10 dB
    Gain12dB = 5,   ///< v = x^3 * 10^0.6: up to +12 dB
};

/// A real number, a text or a boolean setting of a ParameterSource (a module).
///
/// A parameter changes silently: setting it tells nobody. Whoever sets it calls
/// the owner's `notifyParameterChanged`, which runs the owner's hook and moves
/// every linked parameter (through `assign`, by control position, not by number).
///
/// Threads: values are set from the GUI thread and from the processing thread.
/// Real and boolean values, the user range, the flags and the id are atomics,
/// safe to read while another thread writes them; real and boolean reads and
/// writes never allocate. Text values and the choice list change only under
/// the engine lock: the text operations take it unless the calling thread
/// already holds it (the processing thread does during a block), so the
/// processing thread must only touch texts inside a block.
class Parameter : public NamedObject {
public:
    /// Widest number of decimals a real value is printed with; a larger
    /// precision is printed with this many.
    static constexpr int kMaxPrintedDecimals = 15;

    /// A real parameter; the user range starts as the whole range. Exportable
    /// starts equal to linkable; enabled and saveable start true.
    /// GUI thread; takes no lock.
    Parameter(ParameterSource* owner, int id, const std::string& name, float value, ParameterWidget widget,
              bool linkable, const std::string& unit, std::uint16_t precision, float min, float max, float step,
              ParameterCurve curve);

    /// A text parameter (the modules create them not linkable).
    /// GUI thread; takes no lock.
    Parameter(ParameterSource* owner, int id, const std::string& name, const std::string& text,
              ParameterWidget widget, bool linkable, const std::string& unit, ParameterCurve curve);

    /// A boolean parameter; its unit is empty. GUI thread; takes no lock.
    Parameter(ParameterSource* owner, int id, const std::string& name, bool value, ParameterWidget widget,
              bool linkable, ParameterCurve curve);

    /// A literal text must not silently pick the boolean constructor.
    Parameter(ParameterSource*, int, const std::string&, const char*, ParameterWidget, bool, ParameterCurve) = delete;

    ~Parameter() override;

    /// What the value is. Any thread; lock-free.
    virtual ParameterType getType() const;
    /// The control kind. Any thread; lock-free.
    virtual ParameterWidget getWidget() const;
    /// Whether the parameter may take part in parameter links (fixed at construction).
    /// Any thread; lock-free.
    virtual bool isLinkable() const;
    /// Whether its control is enabled. Any thread; lock-free.
    virtual bool isEnabled() const;
    /// Enables or disables its control. Any thread; lock-free.
    virtual void setEnabled(bool enabled);
    /// Whether layouts write it. Any thread; lock-free.
    virtual bool isSaveable() const;
    /// Keeps it in or out of layouts. Any thread; lock-free.
    virtual void setSaveable(bool saveable);
    /// Whether groups may offer it as an exported parameter. Any thread; lock-free.
    virtual bool isExportable() const;
    /// Offers it, or not, as an exported group parameter. Any thread; lock-free.
    virtual void setExportable(bool exportable);

    /// The value as a truth value: real: value != 0 (NaN counts as true); text:
    /// false only for exactly "0" or "false"; boolean: the value. False, and
    /// `out` untouched, for an unknown type. Real and boolean: any thread,
    /// lock-free; text: takes the engine lock unless held. Any thread; lock-free.
    virtual bool getBool(bool& out) const;
    /// The value as text: real: printed with `getPrecision` decimals (at most
    /// kMaxPrintedDecimals) in the C locale; text: the text; boolean: "1" or "0".
    /// Text: takes the engine lock unless held. Any thread; lock-free.
    virtual bool getString(std::string& out) const;
    /// The value as a number: real: the value; text: the leading number of the
    /// text read in the C locale (0 when there is none); boolean: 1 or 0.
    /// Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    virtual bool getFloat(float& out) const;
    /// The value as an integer: real: rounded to the nearest, ties to even
    /// (NaN and infinities give 0, values beyond the int range the nearest
    /// int); text: its leading integer; boolean: 1 or 0.
    /// Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    virtual bool getInt(int& out) const;

    /// Sets the value from a number: real: stored as given (no clamping);
    /// text: the number printed with six decimals; boolean: != 0 (NaN gives
    /// true). Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    virtual bool setFloat(float value);
    /// Sets the value from a truth value: real: 1 or 0; text: "1" or "0";
    /// boolean: the value. Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    virtual bool setBool(bool value);
    /// Sets the value from a text: real: its leading number (C locale); text:
    /// the text; boolean: exactly "true" or "1" give true, "false" or "0"
    /// false, any other text returns false and keeps the value.
    /// Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    virtual bool setString(const std::string& value);
    /// Sets the value from an integer: real: as a float; text: in decimal;
    /// boolean: != 0. Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    virtual bool setInt(int value);

    /// Reserved operations without a caller; they answer false. Any thread; lock-free.
    virtual bool reservedHookA(void* first, void* second);
    /// Reserved operations without a caller; they answer false. Any thread; lock-free.
    virtual bool reservedHookB(void* first, void* second);

    /// The real value that the control position `x` stands for through the
    /// curve (and, for the linear and square curves, the user range); positions
    /// outside 0..1 extrapolate. False, `out` untouched, for an unknown curve.
    /// Changes nothing. Any thread; lock-free.
    virtual bool fromNormalized(double x, float& out) const;
    /// The control position of the current value: real: through the curve (a
    /// zero-width user range gives 0; unknown curves give 0); boolean: 1 or 0;
    /// text: 0. Nothing clamps the result. Any thread; lock-free (a text
    /// parameter answers 0 without reading its text).
    virtual double toNormalized() const;

    /// Decimals shown for a real value. Any thread; lock-free.
    virtual std::uint16_t getPrecision() const;
    /// Lower end of the allowed range. Any thread; lock-free.
    virtual float getMin() const;
    /// Upper end of the allowed range (for a choice, the last index). Any thread; lock-free.
    virtual float getMax() const;
    /// The control step. Any thread; lock-free.
    virtual float getStep() const;
    /// Lower end of the user range. Any thread; lock-free.
    virtual float getUserMin() const;
    /// Upper end of the user range. Any thread; lock-free.
    virtual float getUserMax() const;
    /// Moves the lower end of the user range to `userMin`; refused (false,
    /// nothing changes) when it is below min, not below max or not below the
    /// user maximum. When it passes the current value, the value moves so that
    /// it keeps its control position. Tells nobody. GUI thread; takes no lock.
    virtual bool setUserMin(float userMin);
    /// The mirror of setUserMin for the upper end: refused when not above min,
    /// above max or not above the user minimum. GUI thread; takes no lock.
    virtual bool setUserMax(float userMax);

    /// The module that owns the parameter. Any thread; lock-free.
    virtual ParameterSource* getOwner() const;

    /// The labels of a choice control. The list changes only under the engine
    /// lock, so the processing thread may read it inside a block.
    /// GUI thread; takes no lock.
    virtual const std::vector<std::string>& getChoices() const;
    /// Appends every entry, in order, after those already there; max stays.
    /// GUI thread; takes the engine lock.
    virtual void setChoices(const std::vector<std::string>& choices);
    /// Appends one entry and raises max by 1. GUI thread; takes the engine lock.
    virtual bool addChoice(const std::string& choice);
    /// Removes the first entry equal to `choice` and lowers max by 1; false
    /// when no entry is equal. GUI thread; takes the engine lock.
    virtual bool removeChoice(const std::string& choice);

    /// The parameter's id within its owner. Any thread; lock-free.
    virtual int getId() const;

    /// True when `other` has this id and this type and an equal value.
    /// GUI thread; takes the engine lock (for a text value only).
    virtual bool equals(const Parameter& other) const;

    /// Takes the value of `other`: a real parameter takes other's control
    /// position through its own curve and user range (unchanged for an unknown
    /// curve), a text one other's text, a boolean one other's truth value.
    /// Nothing when `other` is this parameter; no clamping, no notification.
    /// Text: takes the engine lock unless held. Real and boolean: Any thread; lock-free.
    virtual Parameter& assign(const Parameter& other);

    /// The unit shown after the value. Any thread; lock-free.
    virtual const std::string& getUnit() const;

    /// The text the exported-parameters dialog shows for a control kind
    /// ("Slider", ...); empty for an unknown kind. Any thread; lock-free.
    static const char* widgetText(ParameterWidget widget);

protected:
    /// Gives the parameter another id (only virtual parameters can be renumbered).
    /// GUI thread; takes no lock.
    void changeId(int id) { id_.store(id, std::memory_order_relaxed); }
    /// Gives the parameter another type (a virtual parameter copies its target's).
    /// GUI thread; takes no lock.
    void changeType(ParameterType type) { type_.store(type, std::memory_order_relaxed); }

private:
    // The real value through the curve: the two directions without any check.
    bool curveValue(ParameterCurve curve, double x, double& value) const;

    ParameterSource* owner_;
    std::atomic<ParameterType> type_;
    ParameterWidget widget_;
    ParameterCurve curve_;
    bool linkable_;
    std::atomic<bool> boolValue_;
    std::atomic<bool> saveable_{true};
    std::atomic<bool> enabled_{true};
    std::atomic<bool> exportable_;
    std::string text_;  // changed under the engine lock
    std::string unit_;
    std::atomic<std::int32_t> id_;
    std::atomic<float> value_;
    float min_;
    std::atomic<float> max_;
    float step_;
    std::atomic<float> userMin_;
    std::atomic<float> userMax_;
    std::uint16_t precision_;
    std::vector<std::string> choices_;  // changed under the engine lock
};

}  // namespace sarnox
