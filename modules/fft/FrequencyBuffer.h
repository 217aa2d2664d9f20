// The loop buffer of a frequency stream.
#pragma once

#include "modules/fft/FftBuffer.h"

namespace sarnox {

/// "com.sarnox.FrequencyBuffer": one frequency input and output (see SpectralBuffer).
class FrequencyBuffer final : public SpectralBuffer {
public:
    /// GUI thread; takes no lock.
    FrequencyBuffer() : SpectralBuffer(SpectralStream::Frequencies, "com.sarnox.FrequencyBuffer", "Frequency Buffer") {}
};

}  // namespace sarnox
