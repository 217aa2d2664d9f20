// The unary operator module: one sample stream through one of twenty-two functions.
#pragma once

#include "modules/SampleOperator.h"

namespace sarnox {

/// "com.sarnox.UnaryOperator": output 0 is f(input 0), with f one of the
/// twenty-two functions of UnaryOperatorKernel, optionally clipped to [-1, 1].
/// Choosing a function on its own names the module after it ("Sqrt", "Log
/// 10"); applying all parameters (init, a layout) keeps the name.
class UnaryOperator : public SampleOperator {
public:
    /// Type id, name prefix, 1 sample input, 1 output, the parameters
    /// "Operator" (with its choice labels) and "Clip out of [-1;1]".
    /// GUI thread; takes the engine lock.
    UnaryOperator();

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
};

}  // namespace sarnox
