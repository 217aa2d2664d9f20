// The shared base of the sample operator modules: an operator choice, a clip flag and the renaming after the operator.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/DeferredRename.h"

namespace sarnox {

/// A sample module whose output is one operator of a table applied to its
/// inputs, optionally clipped to [-1, 1] (BinaryOperator, UnaryOperator).
/// Choosing an operator on its own names the module after it; applying all
/// parameters (init, a layout) keeps the name. A subclass gives the table and
/// writes processSamples.
class SampleOperator : public Gizmol {
public:
    enum ParameterId { OperatorParameter = 0, ClipParameter = 1 };

    /// Allocates the channels and applies the parameters. GUI thread; takes the engine lock.
    bool init() override;

    /// -1: takes the operator and the clip flag; 0: takes the operator and
    /// names the module after it; 1: takes the clip flag. An operator index
    /// outside the table is held to it. Processing thread only; does not
    /// allocate (the GUI thread calls it too, and then the module is renamed at once).
    void parameterChanged(int id) override;

    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The operator in use. Any thread; lock-free.
    int getOperator() const { return operator_.load(std::memory_order_relaxed); }

    /// The rename helper (tests run its GUI idle). GUI thread; takes no lock.
    DeferredRename& renamer() { return renamer_; }

protected:
    /// The operator table: its size, its choice labels (not translated) and
    /// the names the module takes (translated when renaming).
    struct OperatorTable {
        int count;
        const char* (*labelOf)(int op);
        DeferredRename::TextOf renameTextOf;
    };

    /// Type id, name prefix, the sample inputs, 1 output, the parameters
    /// "Operator" (with the table's choice labels) and "Clip out of [-1;1]".
    /// GUI thread; takes the engine lock.
    SampleOperator(const char* typeId, const char* namePrefix, int sampleInputs, const OperatorTable& table);

    /// True when the output is to be clipped. Processing thread only; does not allocate.
    bool clipChosen() const { return clip_.load(std::memory_order_relaxed); }

private:
    const int operatorCount_;
    std::atomic<int> operator_{0};
    std::atomic<bool> clip_{false};
    DeferredRename renamer_;
};

}  // namespace sarnox
