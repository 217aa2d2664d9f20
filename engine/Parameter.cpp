// Values, curves, ranges and choices of a parameter.
//
// Implementation notes: real and boolean values are atomics written with
// relaxed order; one store or load each, nothing allocates. Texts and the
// choice list are only changed while the engine lock is held: the processing
// thread holds it for its whole block, so a text operation there must not take
// it again, while a text operation on any other thread takes it for the access.
// Numbers are printed and read in the C locale whatever the user's locale is.
#include "engine/Parameter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/DspConversions.h"
#include "engine/EngineLock.h"
#include "platform/NumberText.h"

namespace sarnox {

namespace {

// The curve constants, as single-precision values.
constexpr float kOneThird = 0.33333334f;
constexpr float kSqrt10 = 3.1622777f;
constexpr float kInvSqrt10 = 0.31622776f;
constexpr float kTenPow06 = 3.9810717f;
constexpr float kTenPowMinus06 = 0.25118864f;

// Holds the engine lock for a text access unless this thread already holds it.
class TextAccess {
public:
    // taken_ is set from lock_, which works because lock_ is declared first and so is initialised
    // first. If this thread already holds the lock, as the processing thread does for a whole
    // block, taken_ is false and nothing is locked again.
    TextAccess() : lock_(EngineLock::instance()), taken_(!lock_.isHeldByCurrentThread()) {
        if (taken_) lock_.lock();
    }
    // Only a lock this object took is released, so a lock the caller already held stays held after
    // the text access ends. Copying is deleted so that two objects can never both release the same
    // lock.
    ~TextAccess() {
        if (taken_) lock_.unlock();
    }
    TextAccess(const TextAccess&) = delete;
    TextAccess& operator=(const TextAccess&) = delete;

private:
    EngineLock& lock_;
    bool taken_;
};

// What atoi gives in the C locale, saturated at the int range.
int leadingInteger(const std::string& text) {
    // The clamp turns a long outside the int range into INT_MAX or INT_MIN instead of cutting off
    // its high bits: a text starting with 99999999999 gives INT_MAX.
    return static_cast<int>(std::clamp<long>(leadingLong(text), INT_MIN, INT_MAX));
}

// The real cube root through the curve's single-precision third: the sign of
// a negative value is kept instead of giving a NaN.
double cubeRoot(double value) { return std::copysign(std::pow(std::fabs(value), double(kOneThird)), value); }

// Rounds to the nearest integer, ties to even, whatever the rounding mode;
// NaN and infinities give 0, values beyond the int range the nearest int.
int roundToInt(float value) {
    // floor of the finite value is exact, so the tie rule below does not depend on the current
    // rounding mode. Examples: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 (floor -3 is odd, so one is
    // added), and 2.6 gives 3.
    if (!std::isfinite(value)) return 0;
    double v = value;
    double below = std::floor(v);
    double fraction = v - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
    // The comparisons happen in double, before the cast, so a value beyond the int range never
    // reaches static_cast<int>.
    if (rounded <= double(INT_MIN)) return INT_MIN;
    if (rounded >= double(INT_MAX)) return INT_MAX;
    return static_cast<int>(rounded);
}

}  // namespace

// The initialisers follow the order in which the members are declared. Saveable and enabled come
// from their default member initialisers. Exportable copies linkable, so a parameter that cannot
// be linked is also not offered for export at first.
Parameter::Parameter(ParameterSource* owner, int id, const std::string& name, float value, ParameterWidget widget,
                     bool linkable, const std::string& unit, std::uint16_t precision, float min, float max, float step,
                     ParameterCurve curve)
    : NamedObject(name),
      owner_(owner),
      type_(ParameterType::Real),
      widget_(widget),
      curve_(curve),
      linkable_(linkable),
      boolValue_(false),
      exportable_(linkable),
      unit_(unit),
      id_(id),
      value_(value),
      min_(min),
      max_(max),
      step_(step),
      userMin_(min),
      userMax_(max),
      precision_(precision) {
}

// The numeric fields are zero, so a text parameter has an empty range. toNormalized answers 0 for
// it without reading the text.
Parameter::Parameter(ParameterSource* owner, int id, const std::string& name, const std::string& text,
                     ParameterWidget widget, bool linkable, const std::string& unit, ParameterCurve curve)
    : NamedObject(name),
      owner_(owner),
      type_(ParameterType::String),
      widget_(widget),
      curve_(curve),
      linkable_(linkable),
      boolValue_(false),
      exportable_(linkable),
      text_(text),
      unit_(unit),
      id_(id),
      value_(0.0f),
      min_(0.0f),
      max_(0.0f),
      step_(0.0f),
      userMin_(0.0f),
      userMax_(0.0f),
      precision_(0) {
}

Parameter::Parameter(ParameterSource* owner, int id, const std::string& name, bool value, ParameterWidget widget,
                     bool linkable, ParameterCurve curve)
    : NamedObject(name),
      owner_(owner),
      type_(ParameterType::Boolean),
      widget_(widget),
      curve_(curve),
      linkable_(linkable),
      boolValue_(value),
      exportable_(linkable),
      id_(id),
      value_(0.0f),
      min_(0.0f),
      max_(0.0f),
      step_(0.0f),
      userMin_(0.0f),
      userMax_(0.0f),
      precision_(0) {
}

Parameter::~Parameter() = default;

ParameterType Parameter::getType() const { return type_.load(std::memory_order_relaxed); }
ParameterWidget Parameter::getWidget() const { return widget_; }
bool Parameter::isLinkable() const { return linkable_; }
bool Parameter::isEnabled() const { return enabled_.load(std::memory_order_relaxed); }
void Parameter::setEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }
bool Parameter::isSaveable() const { return saveable_.load(std::memory_order_relaxed); }
void Parameter::setSaveable(bool saveable) { saveable_.store(saveable, std::memory_order_relaxed); }
bool Parameter::isExportable() const { return exportable_.load(std::memory_order_relaxed); }
void Parameter::setExportable(bool exportable) { exportable_.store(exportable, std::memory_order_relaxed); }

bool Parameter::getBool(bool& out) const {
    switch (getType()) {
        case ParameterType::Real:
            // Only the value 0.0 (or -0.0) gives false.
            out = value_.load(std::memory_order_relaxed) != 0.0f;  // NaN != 0 is true
            return true;
        case ParameterType::String: {
            TextAccess access;
            // The match is exact. "False", "0.0" and " 0" all count as true.
            out = !(text_ == "0" || text_ == "false");
            return true;
        }
        case ParameterType::Boolean:
            out = boolValue_.load(std::memory_order_relaxed);
            return true;
    }
    // Reached only when type_ holds a value outside the three enumerators, which changeType does
    // not prevent. out is then left as it was.
    return false;
}

bool Parameter::getString(std::string& out) const {
    switch (getType()) {
        case ParameterType::Real: {
            // The precision is a uint16_t, so a value such as 40 is cut to 15 decimals.
            int decimals = std::min<int>(precision_, kMaxPrintedDecimals);
            out = formatFixed(value_.load(std::memory_order_relaxed), decimals);
            return true;
        }
        case ParameterType::String: {
            TextAccess access;
            out = text_;
            return true;
        }
        case ParameterType::Boolean:
            out = boolValue_.load(std::memory_order_relaxed) ? "1" : "0";
            return true;
    }
    return false;
}

bool Parameter::getFloat(float& out) const {
    switch (getType()) {
        case ParameterType::Real:
            out = value_.load(std::memory_order_relaxed);
            return true;
        case ParameterType::String: {
            TextAccess access;
            // Each text read converts the text anew; nothing is cached.
            out = static_cast<float>(leadingDouble(text_));
            return true;
        }
        case ParameterType::Boolean:
            out = boolValue_.load(std::memory_order_relaxed) ? 1.0f : 0.0f;
            return true;
    }
    return false;
}

bool Parameter::getInt(int& out) const {
    switch (getType()) {
        case ParameterType::Real:
            // A real value of 2.5 gives 2 and 3.5 gives 4.
            out = roundToInt(value_.load(std::memory_order_relaxed));
            return true;
        case ParameterType::String: {
            TextAccess access;
            out = leadingInteger(text_);
            return true;
        }
        case ParameterType::Boolean:
            out = boolValue_.load(std::memory_order_relaxed) ? 1 : 0;
            return true;
    }
    return false;
}

bool Parameter::setFloat(float value) {
    switch (getType()) {
        case ParameterType::Real:
            value_.store(value, std::memory_order_relaxed);
            return true;
        case ParameterType::String: {
            // The text is formatted before the lock is taken, so the lock covers only the move and
            // not the formatting.
            std::string text = formatFixed(value, 6);
            TextAccess access;
            text_ = std::move(text);
            return true;
        }
        case ParameterType::Boolean:
            // NaN != 0 is true, so NaN stores true.
            boolValue_.store(value != 0.0f, std::memory_order_relaxed);
            return true;
    }
    return false;
}

bool Parameter::setBool(bool value) {
    switch (getType()) {
        case ParameterType::Real:
            value_.store(value ? 1.0f : 0.0f, std::memory_order_relaxed);
            return true;
        case ParameterType::String: {
            // The text reads back as the same truth value and the same number.
            TextAccess access;
            text_ = value ? "1" : "0";
            return true;
        }
        case ParameterType::Boolean:
            boolValue_.store(value, std::memory_order_relaxed);
            return true;
    }
    return false;
}

bool Parameter::setString(const std::string& value) {
    switch (getType()) {
        case ParameterType::Real:
            value_.store(static_cast<float>(leadingDouble(value)), std::memory_order_relaxed);
            return true;
        case ParameterType::String: {
            TextAccess access;
            text_ = value;
            return true;
        }
        case ParameterType::Boolean:
            // Only these four exact spellings are accepted. "TRUE", "yes" or " 1" return false,
            // and the stored value stays as it was.
            if (value == "true" || value == "1") {
                boolValue_.store(true, std::memory_order_relaxed);
                return true;
            }
            if (value == "false" || value == "0") {
                boolValue_.store(false, std::memory_order_relaxed);
                return true;
            }
            return false;
    }
    return false;
}

bool Parameter::setInt(int value) {
    switch (getType()) {
        case ParameterType::Real:
            value_.store(static_cast<float>(value), std::memory_order_relaxed);
            return true;
        case ParameterType::String: {
            // As in setFloat, the number is converted outside the lock.
            std::string text = std::to_string(value);
            TextAccess access;
            text_ = std::move(text);
            return true;
        }
        case ParameterType::Boolean:
            boolValue_.store(value != 0, std::memory_order_relaxed);
            return true;
    }
    return false;
}

bool Parameter::reservedHookA(void*, void*) { return false; }
bool Parameter::reservedHookB(void*, void*) { return false; }

bool Parameter::curveValue(ParameterCurve curve, double x, double& value) const {
    double userMin = userMin_.load(std::memory_order_relaxed);
    double userMax = userMax_.load(std::memory_order_relaxed);
    switch (curve) {
        case ParameterCurve::Linear:
            // Example with user range 0..10: x = 0.3 gives 3, and x = 1.2 gives 12 because nothing
            // clamps the position.
            value = userMin + x * (userMax - userMin);
            return true;
        case ParameterCurve::Square:
            value = userMin + x * x * (userMax - userMin);
            return true;
        case ParameterCurve::Cube:
            // Cube, Frequency and both gain curves ignore the user range and the allowed range.
            value = x * x * x;
            return true;
        case ParameterCurve::Frequency:
            // x = 0 gives 20, x = 0.5 gives 20 * 32 = 640, and x = 1 gives 20480.
            value = 20.0 * std::pow(2.0, 10.0 * x);
            return true;
        case ParameterCurve::Gain10dB:
            value = x * x * x * double(kSqrt10);
            return true;
        case ParameterCurve::Gain12dB:
            value = x * x * x * double(kTenPow06);
            return true;
    }
    return false;
}

bool Parameter::fromNormalized(double x, float& out) const {
    double value;
    if (!curveValue(curve_, x, value)) return false;
    out = static_cast<float>(value);
    return true;
}

double Parameter::toNormalized() const {
    switch (getType()) {
        case ParameterType::Boolean:
            return boolValue_.load(std::memory_order_relaxed) ? 1.0 : 0.0;
        case ParameterType::String:
            return 0.0;
        case ParameterType::Real:
            break;
        default:
            return 0.0;
    }
    float current = 0.0f;
    getFloat(current);
    double v = current;
    double userMin = userMin_.load(std::memory_order_relaxed);
    double width = double(userMax_.load(std::memory_order_relaxed)) - userMin;
    switch (curve_) {
        case ParameterCurve::Linear:
            // A zero-width user range answers 0 instead of dividing by zero.
            return width == 0.0 ? 0.0 : (v - userMin) / width;
        case ParameterCurve::Square:
            // Square inverts v = userMin + x^2 * width. For a value a quarter of the way across
            // the range, the position is sqrt(0.25) = 0.5. A value below userMin gives the square
            // root of a negative number.
            return width == 0.0 ? 0.0 : std::sqrt((v - userMin) / width);
        case ParameterCurve::Cube:
            return cubeRoot(v);
        case ParameterCurve::Frequency:
            // The factors 0.05 and 0.1 undo the factors 20 and 10 of the forward Frequency curve,
            // so 640 maps back to a position near 0.5.
            return logRatio(v * 0.05, 2.0) * 0.1;
        case ParameterCurve::Gain10dB:
            // Multiplying by the reciprocal of the forward constant undoes the gain factor before
            // the cube root.
            return cubeRoot(v * double(kInvSqrt10));
        case ParameterCurve::Gain12dB:
            return cubeRoot(v * double(kTenPowMinus06));
    }
    return 0.0;
}

std::uint16_t Parameter::getPrecision() const { return precision_; }
float Parameter::getMin() const { return min_; }
float Parameter::getMax() const { return max_.load(std::memory_order_relaxed); }
float Parameter::getStep() const { return step_; }
float Parameter::getUserMin() const { return userMin_.load(std::memory_order_relaxed); }
float Parameter::getUserMax() const { return userMax_.load(std::memory_order_relaxed); }

bool Parameter::setUserMin(float userMin) {
    // The position has to be read before userMin_ changes, because afterwards toNormalized would
    // measure the value against the new range. Example on a linear curve with user range 0..10 and
    // value 2: the position is 0.2. setUserMin(5) passes the value, so the value becomes 5 + 0.2 *
    // (10 - 5) = 6.
    double position = toNormalized();
    if (userMin < min_ || userMin >= getMax() || userMin >= getUserMax()) return false;
    userMin_.store(userMin, std::memory_order_relaxed);
    float current = 0.0f;
    // When the new bound does not pass the value, the value stays and only its position changes.
    // For the curves that ignore the user range, the moved value is close to the old one.
    if (getFloat(current) && userMin > current) {
        float moved;
        if (fromNormalized(position, moved)) setFloat(moved);
    }
    return true;
}

bool Parameter::setUserMax(float userMax) {
    // Mirror example on a linear curve with user range 0..10 and value 9: the position is 0.9.
    // setUserMax(8) passes the value, so it becomes 0 + 0.9 * 8 = 7.2.
    double position = toNormalized();
    if (userMax <= min_ || userMax > getMax() || userMax <= getUserMin()) return false;
    userMax_.store(userMax, std::memory_order_relaxed);
    float current = 0.0f;
    if (getFloat(current) && userMax < current) {
        float moved;
        if (fromNormalized(position, moved)) setFloat(moved);
    }
    return true;
}

ParameterSource* Parameter::getOwner() const { return owner_; }

const std::vector<std::string>& Parameter::getChoices() const { return choices_; }

void Parameter::setChoices(const std::vector<std::string>& choices) {
    EngineLockGuard guard;
    // Entries are appended, never replaced, and max is left unchanged.
    choices_.insert(choices_.end(), choices.begin(), choices.end());
}

bool Parameter::addChoice(const std::string& choice) {
    EngineLockGuard guard;
    choices_.push_back(choice);
    // The read of max and the store are two separate steps. The engine lock held here keeps the
    // other choice edits, which take the same lock, from coming between them. Example: three
    // labels with max 2 become four labels with max 3.
    max_.store(getMax() + 1.0f, std::memory_order_relaxed);
    return true;
}

bool Parameter::removeChoice(const std::string& choice) {
    EngineLockGuard guard;
    // Only the first equal entry is removed; any duplicates stay.
    auto found = std::find(choices_.begin(), choices_.end(), choice);
    if (found == choices_.end()) return false;
    choices_.erase(found);
    max_.store(getMax() - 1.0f, std::memory_order_relaxed);
    return true;
}

int Parameter::getId() const { return id_.load(std::memory_order_relaxed); }

bool Parameter::equals(const Parameter& other) const {
    // The id and type are checked before the value, so parameters of different types are never
    // equal, even when their values would convert to the same thing.
    if (other.getId() != getId() || other.getType() != getType()) return false;
    switch (getType()) {
        case ParameterType::Real: {
            float mine = 0.0f, theirs = 0.0f;
            // The real values are compared with ==, so a NaN value never equals anything and 0.0
            // equals -0.0.
            return getFloat(mine) && other.getFloat(theirs) && mine == theirs;
        }
        case ParameterType::String: {
            std::string mine, theirs;
            // Each getString may take the engine lock for its own text.
            return getString(mine) && other.getString(theirs) && mine == theirs;
        }
        case ParameterType::Boolean: {
            bool mine = false, theirs = false;
            return getBool(mine) && other.getBool(theirs) && mine == theirs;
        }
    }
    return false;
}

Parameter& Parameter::assign(const Parameter& other) {
    // Returning early on self-assignment avoids converting a value into itself.
    if (&other == this) return *this;
    switch (getType()) {
        case ParameterType::Real: {
            float value;
            // The value is taken by control position, not by number. Example: the other parameter
            // is linear over 0..100 with value 25, giving position 0.25. If this parameter uses
            // the Frequency curve, it stores 20 * 2^2.5, about 113.
            if (fromNormalized(other.toNormalized(), value)) value_.store(value, std::memory_order_relaxed);
            break;
        }
        case ParameterType::String: {
            std::string text;
            // The other parameter's text is read under its own access before this parameter's lock
            // is taken. So when the other parameter is real, this text becomes that value printed
            // with the other parameter's precision.
            if (other.getString(text)) {
                TextAccess access;
                text_ = std::move(text);
            }
            break;
        }
        case ParameterType::Boolean: {
            bool value;
            // getBool applies the other parameter's own truth rule: for a real value, any nonzero
            // number is true.
            if (other.getBool(value)) boolValue_.store(value, std::memory_order_relaxed);
            break;
        }
    }
    return *this;
}

const std::string& Parameter::getUnit() const { return unit_; }

const char* Parameter::widgetText(ParameterWidget widget) {
    switch (widget) {
        case ParameterWidget::NoGui: return "No GUI";
        case ParameterWidget::Slider: return "Slider";
        case ParameterWidget::Checkbox: return "Checkbox";
        case ParameterWidget::Choice: return "Choice";
        case ParameterWidget::TextBox: return "Text Box";
        case ParameterWidget::TextArea: return "Text Area";
        case ParameterWidget::Button: return "Button";
        case ParameterWidget::FileSelector: return "File Selector";
        case ParameterWidget::MediaPoolShortcut: return "Media Pool Shortcut";
        case ParameterWidget::ToggleButton: return "Toggle Button";
    }
    // Reached only for a widget value outside the enumerators.
    return "";
}

}  // namespace sarnox
