// SliderMapping: how the hand-made editors' 0-to-255 sliders stand for a parameter's control position.
#pragma once

namespace sarnox {

class Parameter;

/// The mapping between a slider from 0 to 255 and a real parameter's control
/// position (Parameter::toNormalized / fromNormalized, through its curve and
/// user range). An upward slider stands for position p / 255; an inverted one
/// (a vertical slider whose top is the loudest) for 1 − p / 255. The step 1/255
/// is held as a float and the product stored as a float, so the top of an
/// upward slider and the bottom of an inverted one miss the end by a float's
/// rounding. Positions shown are held to 0..255 (a value outside the user
/// range shows at the nearer end). Any thread; lock-free (pure arithmetic and
/// atomic parameter reads).
struct SliderMapping {
    /// Which way the slider runs.
    enum class Direction { Upward, Inverted };
    /// How a control position becomes a whole slider position.
    enum class Rounding {
        TowardZero,   ///< cut off (a newly built editor)
        NearestEven,  ///< to the nearest, halves to even (every later update)
    };

    /// The slider's highest position.
    static constexpr int top = 255;

    /// The control position a slider position stands for.
    static float toControl(int position, Direction direction);
    /// The slider position of a control position, held to 0..top.
    static int toSlider(double control, Direction direction, Rounding rounding);

    /// The slider position of the parameter's current value.
    static int positionOf(const Parameter& parameter, Direction direction, Rounding rounding);
    /// Writes the value the slider position stands for into the parameter
    /// (Parameter::setFloat; nothing for a curve the parameter cannot map).
    /// True when it wrote.
    static bool write(Parameter& parameter, int position, Direction direction);
};

}  // namespace sarnox
