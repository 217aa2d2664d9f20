// The breeder of two magnitude streams.
#pragma once

#include "modules/fft/FftBreeder.h"

namespace sarnox {

/// "com.sarnox.MagnitudeBreeder": two magnitude inputs, one magnitude output (see SpectralBreeder).
class MagnitudeBreeder final : public SpectralBreeder {
public:
    /// GUI thread; takes no lock.
    MagnitudeBreeder()
        : SpectralBreeder(SpectralStream::Magnitudes, "com.sarnox.MagnitudeBreeder", "Magnitude Breeder") {}
};

}  // namespace sarnox
