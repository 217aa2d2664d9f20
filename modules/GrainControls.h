// Reads the eight grain controls of a granulator's parameters into GrainSettings once per block.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/Parameter.h"
#include "engine/ParameterSource.h"
#include "modules/GrainEngine.h"

namespace sarnox {

/// The parameter's value clamped into its range (its minimum when not a
/// number, so a linked NaN or infinity never reaches the engine).
/// Processing thread; lock-free (real parameters).
inline float grainControl(const ParameterSource& source, int id) {
    const Parameter* parameter = source.getParameter(id);
    if (!parameter) return 0.0f;
    float value = 0.0f;
    parameter->getFloat(value);
    const float low = parameter->getMin();
    const float high = parameter->getMax();
    if (!(value >= low)) value = low;
    if (value > high) value = high;
    return value;
}

/// Nearest integer, ties to even, of the clamped value.
inline int grainControlInt(const ParameterSource& source, int id) {
    return static_cast<int>(std::nearbyint(grainControl(source, id)));
}

/// The controls from eight consecutive parameters starting at firstId: min and
/// max steady length, zero percent, min and max pitch, change pitch, stretch 1,
/// stretch 2. Processing thread only; does not allocate.
inline GrainSettings readGrainControls(const ParameterSource& source, int firstId) {
    GrainSettings s;
    const int steady1 = grainControlInt(source, firstId);
    const int steady2 = grainControlInt(source, firstId + 1);
    s.minSteady = std::min(steady1, steady2);
    s.steadyRange = std::max(steady1, steady2) - s.minSteady;
    s.zeroThreshold = grainControlInt(source, firstId + 2);
    const float pitch1 = grainControl(source, firstId + 3);
    const float pitch2 = grainControl(source, firstId + 4);
    s.minRate = std::min(pitch1, pitch2);
    s.maxRate = std::max(pitch1, pitch2);
    s.stepRange = (s.maxRate - s.minRate) * grainControl(source, firstId + 5);
    s.stretch1 = grainControl(source, firstId + 6);
    s.stretch2 = grainControl(source, firstId + 7);
    return s;
}

}  // namespace sarnox
