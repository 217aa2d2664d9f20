// Signals and special values the module and kernel tests feed in.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "modules/DspConstants.h"

namespace sarnox::test {

inline constexpr float nan = std::numeric_limits<float>::quiet_NaN();
inline constexpr float inf = std::numeric_limits<float>::infinity();

/// The processing constants at 44100 Hz.
inline const DspConstants rate44k = DspConstants::forSampleRate(44100);

/// One sample of the height, then zeros, length samples in all.
inline std::vector<float> impulse(std::size_t length, float height = 1.0f) {
    std::vector<float> samples(length, 0.0f);
    samples[0] = height;
    return samples;
}

/// 1, 2, 3, ... length samples.
inline std::vector<float> ramp(std::size_t length) {
    std::vector<float> samples(length);
    for (std::size_t i = 0; i < length; ++i) samples[i] = static_cast<float>(i + 1);
    return samples;
}

}  // namespace sarnox::test
