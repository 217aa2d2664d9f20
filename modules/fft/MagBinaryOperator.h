// The per-bin binary operator on two magnitude streams.
#pragma once

#include "modules/fft/FftBinaryOperator.h"

namespace sarnox {

/// "com.sarnox.MagBinaryOperator": two magnitude inputs, one magnitude output (see SpectralBinaryOperator).
class MagBinaryOperator final : public SpectralBinaryOperator {
public:
    /// The module, joined to the hop clock. GUI thread; takes the engine lock.
    MagBinaryOperator()
        : SpectralBinaryOperator(SpectralStream::Magnitudes, "com.sarnox.MagBinaryOperator",
                                 "Magnitude Binary Operator") {
        joinHopClock();  // last: the module is complete once the clock can reach it
    }
    /// Leaves the hop clock first. GUI thread; takes the engine lock.
    ~MagBinaryOperator() override { leaveHopClock(); }
};

}  // namespace sarnox
