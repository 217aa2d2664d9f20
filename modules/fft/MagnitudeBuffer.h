// The loop buffer of a magnitude stream.
#pragma once

#include "modules/fft/FftBuffer.h"

namespace sarnox {

/// "com.sarnox.MagnitudeBuffer": one magnitude input and output (see SpectralBuffer).
class MagnitudeBuffer final : public SpectralBuffer {
public:
    /// GUI thread; takes no lock.
    MagnitudeBuffer() : SpectralBuffer(SpectralStream::Magnitudes, "com.sarnox.MagnitudeBuffer", "Magnitude Buffer") {}
};

}  // namespace sarnox
