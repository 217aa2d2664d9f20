// The shifter of a magnitude stream.
#pragma once

#include "modules/fft/FftShifter.h"

namespace sarnox {

/// "com.sarnox.MagnitudeShifter": one magnitude input and output, range 0 .. 1 (see SpectralShifter).
class MagnitudeShifter final : public SpectralShifter {
public:
    /// GUI thread; takes no lock.
    MagnitudeShifter()
        : SpectralShifter(SpectralStream::Magnitudes, "com.sarnox.MagnitudeShifter", "Magnitude Shifter", 1.0f) {}
};

}  // namespace sarnox
