// The magnitude logic gate: per spectral bin, one of two frequency and magnitude pairs chosen by comparing magnitudes.
#pragma once

#include "modules/LogicOperatorModule.h"

namespace sarnox {

/// "com.sarnox.MagnitudeLogicGate": per bin of every frame, where the chosen
/// operator holds for magnitude inputs 0 (A) and 1 (B), the magnitude output
/// is magnitude input 2 and the frequency output frequency input 0; elsewhere
/// magnitude input 3 and frequency input 1. A bin's frequency and magnitude
/// always come from the same side. Both outputs are written here, once per block.
class MagnitudeLogicGate : public LogicOperatorModule {
public:
    /// Type id, name prefix, channel counts and the "Operator" parameter.
    /// GUI thread; takes the engine lock.
    MagnitudeLogicGate();

    /// Allocates and names the channels and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// One block. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
};

}  // namespace sarnox
