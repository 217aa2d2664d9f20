// The stretcher of a magnitude stream.
#pragma once

#include "modules/fft/FftStretcher.h"

namespace sarnox {

/// "com.sarnox.MagnitudeStretcher": one magnitude input and output (see SpectralStretcher).
class MagnitudeStretcher final : public SpectralStretcher {
public:
    /// GUI thread; takes no lock.
    MagnitudeStretcher()
        : SpectralStretcher(SpectralStream::Magnitudes, "com.sarnox.MagnitudeStretcher", "Magnitude Stretcher") {}
};

}  // namespace sarnox
