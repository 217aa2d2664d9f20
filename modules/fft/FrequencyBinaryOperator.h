// The per-bin binary operator on two frequency streams.
#pragma once

#include "modules/fft/FftBinaryOperator.h"

namespace sarnox {

/// "com.sarnox.FrequencyBinaryOperator": two frequency inputs, one frequency output (see SpectralBinaryOperator).
class FrequencyBinaryOperator final : public SpectralBinaryOperator {
public:
    /// The module, joined to the hop clock. GUI thread; takes the engine lock.
    FrequencyBinaryOperator()
        : SpectralBinaryOperator(SpectralStream::Frequencies, "com.sarnox.FrequencyBinaryOperator",
                                 "Frequency Binary Operator") {
        joinHopClock();  // last: the module is complete once the clock can reach it
    }
    /// Leaves the hop clock first. GUI thread; takes the engine lock.
    ~FrequencyBinaryOperator() override { leaveHopClock(); }
};

}  // namespace sarnox
