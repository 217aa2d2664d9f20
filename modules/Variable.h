// The variable module: the user's value on a sample stream.
#pragma once

#include "modules/VariableModule.h"

namespace sarnox {

/// "com.sarnox.Variable": one sample output holding "Value" on every sample;
/// its slider covers 0 to 1.
class Variable : public VariableModule {
public:
    /// Type id, name prefix, 1 sample output, the parameter "Value". GUI thread; takes the engine lock.
    Variable();

    /// The fill step. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
};

}  // namespace sarnox
