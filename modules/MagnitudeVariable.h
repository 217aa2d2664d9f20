// The magnitude variable module: the user's value on a magnitude stream (every bin of every frame).
#pragma once

#include "modules/VariableModule.h"

namespace sarnox {

/// "com.sarnox.MagnitudeVariable": one magnitude output holding "Value" in every bin of every frame;
/// its slider covers 0 to 1.
class MagnitudeVariable : public VariableModule {
public:
    /// Type id, name prefix, 1 magnitude output, the parameter "Value". GUI thread; takes the engine lock.
    MagnitudeVariable();

    /// The fill step. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
};

}  // namespace sarnox
