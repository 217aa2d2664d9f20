// The logic gate module: per sample, one of two inputs chosen by a comparison or logic operator.
#pragma once

#include "modules/LogicOperatorModule.h"

namespace sarnox {

/// "com.sarnox.LogicGate": output 0 is input 2 where the chosen operator
/// holds for input 0 (A) and input 1 (B) at the same sample, else input 3.
class LogicGate : public LogicOperatorModule {
public:
    /// Type id, name prefix, channel counts and the "Operator" parameter.
    /// GUI thread; takes the engine lock.
    LogicGate();

    /// Allocates and names the channels and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
};

}  // namespace sarnox
