// The binary operator module: two sample streams combined sample by sample by one of ten operators.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/DeferredRename.h"

namespace sarnox {

/// "com.sarnox.BinaryOperator": output 0 is input 0 (A) op input 1 (B), with
/// op one of the ten operators of BinaryOperatorKernel, optionally clipped to
/// [-1, 1]. Choosing an operator on its own names the module after it ("+",
/// "Pow"); applying all parameters (init, a layout) keeps the name.
class BinaryOperator : public Gizmol {
public:
    enum ParameterId { OperatorParameter = 0, ClipParameter = 1 };

    /// Type id, name prefix, 2 sample inputs, 1 output, the parameters
    /// "Operator" (with its choice labels) and "Clip out of [-1;1]".
    /// GUI thread; takes the engine lock.
    BinaryOperator();

    /// Allocates the channels and applies the parameters. GUI thread; takes the engine lock.
    bool init() override;

    /// -1: takes the operator and the clip flag; 0: takes the operator and
    /// names the module after it; 1: takes the clip flag. An operator index
    /// outside the table is held to it. Processing thread only; does not
    /// allocate (the GUI thread calls it too, and then the module is renamed at once).
    void parameterChanged(int id) override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The operator in use. Any thread; lock-free.
    int getOperator() const { return operator_.load(std::memory_order_relaxed); }

    /// The rename helper (tests run its GUI idle). GUI thread; takes no lock.
    DeferredRename& renamer() { return renamer_; }

private:
    std::atomic<int> operator_{0};
    std::atomic<bool> clip_{false};
    DeferredRename renamer_;
};

}  // namespace sarnox
