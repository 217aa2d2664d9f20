// The clip module: keeps its input between two whole-number bounds that its own editor edits.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.Clip": output 0 is input 0 clamped to ["Lower Bound", "Higher
/// Bound"], both read as whole numbers (nearest, ties to even). The
/// parameters are not linkable but can be exported from a group. The module
/// has an editor of its own (two text fields), which the installed editor
/// factory makes; the base class shows, retitles and notifies it.
class Clip : public Gizmol {
public:
    enum ParameterId { LowerBoundParameter = 0, HigherBoundParameter = 1 };

    /// Type id, name prefix, 1 sample input, 1 output, GUI kind Own, the two
    /// parameters. GUI thread; takes the engine lock.
    Clip();

    /// Allocates the channels and reads the bounds. GUI thread; takes the engine lock.
    bool init() override;

    /// Reads both bounds again for -1, 0 or 1. Processing thread only; does not
    /// allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The bounds in force. Any thread; lock-free.
    int getLower() const { return lower_.load(std::memory_order_relaxed); }
    int getUpper() const { return upper_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> lower_{-1};
    std::atomic<int> upper_{1};
};

}  // namespace sarnox
