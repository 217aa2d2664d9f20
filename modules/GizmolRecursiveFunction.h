// The recursive function module: a formula evaluated sample by sample that reads its own recent past.
#pragma once

#include "modules/FormulaModule.h"

namespace sarnox {

/// "com.sarnox.RecursiveFunction": output 0 is f(x, y, z) evaluated sample by
/// sample, where the formula may call prevX(k), prevY(k), prevZ(k) and
/// prevR(k): the value of x, y, z or of its own result k samples back, for k
/// (rounded to the nearest integer, halves to even) from 1 to 4; any other k
/// reads 0. The histories start at zero, persist across blocks and formula
/// changes, and are zeroed when processing stops. A result that is not finite
/// enters the result history as 0, so one NaN or overflow cannot feed back
/// for ever.
class GizmolRecursiveFunction : public FormulaModule {
public:
    /// Type id, name prefix "Function (Recursive)", channels and the formula
    /// parameter. GUI thread; takes the engine lock.
    GizmolRecursiveFunction();

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;

    /// What prevX and its kin answer for an argument, given the history
    /// (entry k - 1 holds the value k samples back). Any thread; lock-free.
    static double readHistory(const double* history, double argument);

protected:
    /// Binds prevX, prevY, prevZ and prevR to the histories of the compiled formula.
    std::vector<Formula::Binding> bindingsFor(Compiled& compiled) override;
};

}  // namespace sarnox
