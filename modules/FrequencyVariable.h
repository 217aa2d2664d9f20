// The frequency variable module: the user's value on a frequency stream (every bin of every frame).
#pragma once

#include "modules/VariableModule.h"

namespace sarnox {

/// "com.sarnox.FrequencyVariable": one frequency output holding "Value" in every bin of every frame;
/// its slider covers 0 to 10000.
class FrequencyVariable : public VariableModule {
public:
    /// Type id, name prefix, 1 frequency output, the parameter "Value". GUI thread; takes the engine lock.
    FrequencyVariable();

    /// The fill step. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
};

}  // namespace sarnox
