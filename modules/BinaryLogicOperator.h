// The binary logic operator module: 1 or 0 per sample from a comparison or logic operator on two inputs.
#pragma once

#include "modules/LogicOperatorModule.h"

namespace sarnox {

/// "com.sarnox.BinaryLogicOperator": output 0 is 1 where the chosen operator holds
/// for input 0 (A) and input 1 (B) at the same sample, else 0.
class BinaryLogicOperator : public LogicOperatorModule {
public:
    /// Type id, name prefix, channel counts and the "Operator" parameter.
    /// GUI thread; takes the engine lock.
    BinaryLogicOperator();

    /// Allocates and names the channels and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
};

}  // namespace sarnox
