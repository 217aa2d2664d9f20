// The counter module: steps a whole number between two bounds at a period from an input.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/CounterKernel.h"
#include "modules/LinkedInputs.h"

namespace sarnox {

/// "com.sarnox.Counter": output 0 counts "Min Value", ..., "Max Value", "Min
/// Value", ... (both read as whole numbers), one step every N samples, N
/// being input 0's first sample of each block rounded (ties to even) when it
/// is positive. A reset on input 1 (a sample rounding to 1) restarts at the
/// minimum. Changing a bound brings the count into the new bounds before the
/// next sample. The count survives stopping the engine. The module has an
/// editor of its own (two text fields), which the installed editor factory
/// makes; the base class shows, retitles and notifies it.
class Counter : public Gizmol {
public:
    enum ParameterId { MinValueParameter = 0, MaxValueParameter = 1 };

    /// Type id, name prefix, 2 sample inputs, 1 output, GUI kind Own, the two
    /// parameters. GUI thread; takes the engine lock.
    Counter();

    /// Allocates and names the channels, starts the count at 0 brought into
    /// the bounds, sample counter and period 1. GUI thread; takes the engine lock.
    bool init() override;

    /// Reads both bounds again for -1, 0 or 1; the count is brought into them
    /// at the start of the next block. Processing thread only; does not
    /// allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// GUI thread; caller holds the engine lock.
    void firstInputLinked(std::uint16_t channelId) override { linked_.linked(channelId); }
    /// GUI thread; caller holds the engine lock.
    void lastInputUnlinked(std::uint16_t channelId) override { linked_.unlinked(channelId); }

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The bounds in force. Any thread; lock-free.
    int getMinimum() const { return minimum_.load(std::memory_order_relaxed); }
    int getMaximum() const { return maximum_.load(std::memory_order_relaxed); }
    /// The count, sample counter and period. Processing thread only; does not allocate.
    const CounterKernel& getKernel() const { return kernel_; }

private:
    std::atomic<int> minimum_{1};
    std::atomic<int> maximum_{16};
    std::atomic<bool> clampPending_{false};
    LinkedInputs linked_;
    CounterKernel kernel_;
};

}  // namespace sarnox
