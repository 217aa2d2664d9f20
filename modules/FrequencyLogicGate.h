// The frequency logic gate: per spectral bin, one of two frequency and magnitude pairs chosen by comparing frequencies.
#pragma once

#include "modules/LogicOperatorModule.h"

namespace sarnox {

/// "com.sarnox.FrequencyLogicGate": per bin of every frame, where the chosen
/// operator holds for frequency inputs 0 (A) and 1 (B), the frequency output
/// is frequency input 2 and the magnitude output magnitude input 0; elsewhere
/// frequency input 3 and magnitude input 1. A bin's frequency and magnitude
/// always come from the same side. Both outputs are written here, once per block.
class FrequencyLogicGate : public LogicOperatorModule {
public:
    /// Type id, name prefix, channel counts and the "Operator" parameter.
    /// GUI thread; takes the engine lock.
    FrequencyLogicGate();

    /// Allocates and names the channels and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// One block. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
};

}  // namespace sarnox
