// The function module: a formula f(x, y, z) evaluated over every sample of its three inputs.
#pragma once

#include "modules/FormulaModule.h"

namespace sarnox {

/// "com.sarnox.Function": output 0 is f(x, y, z) of the samples of inputs 0,
/// 1 and 2, computed in double precision and stored as floats; silence while
/// no formula compiles. No state between samples ("prevX" and its kin read 0
/// here).
class GizmolFunction : public FormulaModule {
public:
    /// Type id, name prefix "Function", channels and the formula parameter.
    /// GUI thread; takes the engine lock.
    GizmolFunction();

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
};

}  // namespace sarnox
