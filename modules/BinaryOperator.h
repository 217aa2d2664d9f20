// The binary operator module: two sample streams combined sample by sample by one of ten operators.
#pragma once

#include "modules/SampleOperator.h"

namespace sarnox {

/// "com.sarnox.BinaryOperator": output 0 is input 0 (A) op input 1 (B), with
/// op one of the ten operators of BinaryOperatorKernel, optionally clipped to
/// [-1, 1]. Choosing an operator on its own names the module after it ("+",
/// "Pow"); applying all parameters (init, a layout) keeps the name.
class BinaryOperator : public SampleOperator {
public:
    /// Type id, name prefix, 2 sample inputs, 1 output, the parameters
    /// "Operator" (with its choice labels) and "Clip out of [-1;1]".
    /// GUI thread; takes the engine lock.
    BinaryOperator();

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
};

}  // namespace sarnox
