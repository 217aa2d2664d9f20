// The shifter of a frequency stream.
#pragma once

#include "engine/StaticDSP.h"
#include "modules/fft/FftShifter.h"

namespace sarnox {

/// "com.sarnox.FrequencyShifter": one frequency input and output; range 0 ..
/// sample rate / 2 Hz, the sample rate in use at construction (see SpectralShifter).
class FrequencyShifter final : public SpectralShifter {
public:
    /// GUI thread; takes no lock.
    FrequencyShifter()
        : SpectralShifter(SpectralStream::Frequencies, "com.sarnox.FrequencyShifter", "Frequency Shifter",
                          StaticDSP::nyquist) {}
};

}  // namespace sarnox
