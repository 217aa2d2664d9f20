// The value list module: numbers typed as text, stepped through on trigger pulses.
#pragma once

#include <vector>

#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"
#include "modules/ValueListKernel.h"

namespace sarnox {

/// "com.sarnox.ValueList": holds the numbers of its "Values" text (items
/// separated by ";") and outputs the current one on every sample. A sample of
/// exactly 1.0 on input 0 moves to the next entry (wrapping), on input 1 back
/// to the first; a reset wins over a next pulse on the same sample.
///
/// The list is rebuilt off the processing thread and swapped in under the
/// engine lock; the old list is freed after the lock is released. A change
/// of "Values" notified on the processing thread is rebuilt at the next GUI
/// idle (GuiHandOver).
class GizmolValueList : public Gizmol {
public:
    enum ParameterId { ValuesParameter = 0 };

    /// Type id, name prefix, 2 sample inputs, 1 output, the parameter "Values".
    /// GUI thread; takes the engine lock.
    GizmolValueList();

    /// Allocates and names the channels, sets the index to 0 and reads "Values".
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// For -1 or 0: rebuilds the list from "Values"; an index past its end
    /// becomes 0, an empty list gives -1. On the processing thread the rebuild
    /// is handed to the GUI thread. Any thread; takes the engine lock on the GUI thread only.
    void parameterChanged(int id) override;

    /// Zeroes the output; the index goes back to 0 (-1 for an empty list).
    /// GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// One block of stepping. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The list. GUI thread; caller holds the engine lock.
    const std::vector<float>& getValues() const { return values_; }
    /// The current index (-1 while the list is empty). GUI thread; caller holds the engine lock.
    int getIndex() const { return kernel_.index; }

private:
    std::vector<float> values_;
    ValueListKernel kernel_;
    GuiHandOver handOver_{*this};
};

}  // namespace sarnox
