// How the hand-made editors' 0-to-255 sliders stand for a parameter's control position.
#include "editors/SliderMapping.h"

#include <algorithm>
#include <cmath>

#include "engine/Parameter.h"

namespace sarnox {

float SliderMapping::toControl(int position, Direction direction) {
    // The step is a float before the multiply, so position 255 upward can land a float's rounding
    // away from 1, while 0 gives exactly 0.
    const float step = 1.0f / static_cast<float>(top);
    const float up = static_cast<float>(position) * step;
    return direction == Direction::Upward ? up : 1.0f - up;
}

int SliderMapping::toSlider(double control, Direction direction, Rounding rounding) {
    double scaled = (direction == Direction::Upward ? control : 1.0 - control) * top;
    // NaN shows as position 0; an infinity falls through to the clamp and shows at one end.
    if (!std::isfinite(scaled)) scaled = std::isnan(scaled) ? 0.0 : scaled;
    // std::rint rounds halves to even in the default rounding mode.
    const double whole = rounding == Rounding::TowardZero ? std::trunc(scaled) : std::rint(scaled);
    return static_cast<int>(std::clamp(whole, 0.0, static_cast<double>(top)));
}

int SliderMapping::positionOf(const Parameter& parameter, Direction direction, Rounding rounding) {
    return toSlider(parameter.toNormalized(), direction, rounding);
}

bool SliderMapping::write(Parameter& parameter, int position, Direction direction) {
    float value = 0.0f;
    // A control position the parameter cannot map writes nothing and answers false.
    if (!parameter.fromNormalized(toControl(position, direction), value)) return false;
    return parameter.setFloat(value);
}

}  // namespace sarnox
