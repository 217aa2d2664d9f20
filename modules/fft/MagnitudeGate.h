// The gate of a magnitude stream.
#pragma once

#include "modules/fft/FftGate.h"

namespace sarnox {

/// "com.sarnox.MagnitudeGate": one magnitude input and output; bounds from 0 to 1 (see SpectralGate).
class MagnitudeGate final : public SpectralGate {
public:
    /// GUI thread; takes no lock.
    MagnitudeGate()
        : SpectralGate(SpectralStream::Magnitudes, "com.sarnox.MagnitudeGate", "Magnitude Gate", 1.0f, 1.0f, "") {}
};

}  // namespace sarnox
