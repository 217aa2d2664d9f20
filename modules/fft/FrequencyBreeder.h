// The breeder of two frequency streams.
#pragma once

#include "modules/fft/FftBreeder.h"

namespace sarnox {

/// "com.sarnox.FrequencyBreeder": two frequency inputs, one frequency output (see SpectralBreeder).
class FrequencyBreeder final : public SpectralBreeder {
public:
    /// GUI thread; takes no lock.
    FrequencyBreeder()
        : SpectralBreeder(SpectralStream::Frequencies, "com.sarnox.FrequencyBreeder", "Frequency Breeder") {}
};

}  // namespace sarnox
