// The stretcher of a frequency stream.
#pragma once

#include "modules/fft/FftStretcher.h"

namespace sarnox {

/// "com.sarnox.FrequencyStretcher": one frequency input and output (see SpectralStretcher).
class FrequencyStretcher final : public SpectralStretcher {
public:
    /// GUI thread; takes no lock.
    FrequencyStretcher()
        : SpectralStretcher(SpectralStream::Frequencies, "com.sarnox.FrequencyStretcher", "Frequency Stretcher") {}
};

}  // namespace sarnox
