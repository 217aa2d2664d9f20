// Which of the two spectral streams a single-stream spectral module works on.
#pragma once

#include "engine/ChannelCounts.h"

namespace sarnox {

/// The stream kind of the modules that exist once for frequencies and once for magnitudes.
enum class SpectralStream { Frequencies, Magnitudes };

/// Channel counts of such a module: the given numbers of inputs and outputs, all of one kind.
/// Any thread; lock-free.
inline ChannelCounts spectralChannelCounts(SpectralStream stream, std::uint32_t inputs, std::uint32_t outputs) {
    ChannelCounts counts;
    if (stream == SpectralStream::Frequencies) {
        counts.frequencyIn = inputs;
        counts.frequencyOut = outputs;
    } else {
        counts.magnitudeIn = inputs;
        counts.magnitudeOut = outputs;
    }
    return counts;
}

}  // namespace sarnox
