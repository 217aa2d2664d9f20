// The gate of a frequency stream.
#pragma once

#include "engine/StaticDSP.h"
#include "modules/fft/FftGate.h"

namespace sarnox {

/// "com.sarnox.FrequencyGate": one frequency input and output; bounds in Hz
/// from 0 to the sample rate / 2 in use at construction (see SpectralGate).
class FrequencyGate final : public SpectralGate {
public:
    /// GUI thread; takes no lock.
    FrequencyGate()
        : SpectralGate(SpectralStream::Frequencies, "com.sarnox.FrequencyGate", "Frequency Gate", StaticDSP::nyquist,
                       StaticDSP::nyquist, "Hz") {}
};

}  // namespace sarnox
