// The basic filter module: six first-order low-pass and high-pass types with a cutoff read on every sample.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/FirstOrderFilterKernel.h"

namespace sarnox {

/// "com.sarnox.BasicFilter": filters input 0 with the cutoff in Hz of input 1
/// (an unlinked cutoff reads 0), by the "Type" choice. Choosing a type, and
/// the start of processing, clear the filter's history.
class BasicFilter : public Gizmol {
public:
    enum ParameterId { TypeParameter = 0 };

    /// Type id, name prefix, 2 sample inputs, 1 output, the parameter "Type".
    /// GUI thread; takes the engine lock.
    BasicFilter();

    /// Allocates and names the channels, sets the quarter-rate limit, applies the parameter.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Applies "Type" and clears the history, from the next block.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Clears the history. GUI thread; caller holds the engine lock.
    void resetState() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    /// Its block depends on its inputs, state and parameters alone. Any thread; lock-free.
    bool runsInAnyOrder() const override { return true; }
    /// Basic filters run side by side: one-pole filters with a cutoff steady for
    /// the block go up to four at a time, their chains interleaved, each with
    /// the very samples its own block would give.
    const void* sideBySideKind() const override;
    /// Processing thread only; does not allocate.
    void processSideBySide(Gizmol* const* modules, int count, bool* handled) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The filter type in force from the next block. Any thread; lock-free.
    int getFilterType() const { return type_.load(std::memory_order_relaxed); }

private:
    // Fills lane when this block is a one-pole filter with a steady cutoff (applying a pending history reset).
    bool poleLane(FirstOrderFilterKernel::PoleLane& lane, const DspConstants& constants);

    std::atomic<int> type_{0};
    std::atomic<bool> historyResetPending_{false};
    float quarterLimit_ = 0.0f;
    FirstOrderFilterKernel kernel_;
};

}  // namespace sarnox
