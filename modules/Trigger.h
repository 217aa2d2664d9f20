// The trigger module: one pulse on request, when processing starts, or at every bar of its tempo source.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.Trigger": output 0 is 0 except for single pulses of 1.0.
/// "Trigger at" chooses when: "Manual only" (the "Send Trigger" button puts a
/// pulse on sample 0 of the next block), "Play signal" (as well, once each
/// time processing starts) or "Start of each mesure" (on the first sample of
/// every bar of the tempo source the module follows; without a source or its
/// information, nothing, and a pending manual pulse is dropped).
class Trigger : public Gizmol {
public:
    enum ParameterId { TriggerAtParameter = 0, SendTriggerParameter = 1 };
    enum Mode { ManualOnly = 0, PlaySignal = 1, BarStart = 2 };

    /// Type id, name prefix, 1 sample output, follows a tempo source, the two
    /// parameters. GUI thread; takes the engine lock.
    Trigger();

    /// Allocates and names the channels, drops any pending pulse, applies the
    /// parameters. GUI thread; takes the engine lock.
    bool init() override;

    /// -1 or 0: takes the mode; 1 (the button): a pulse at the next block's
    /// first sample. Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Processing starts: in "Play signal", a pulse at the next block's first
    /// sample. GUI thread; caller holds the engine lock.
    void resetState() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The mode in force. Any thread; lock-free.
    int getMode() const { return mode_.load(std::memory_order_relaxed); }
    /// The pending pulse: 0 none, p > 0 a pulse at sample p − 1 of the next block.
    /// Any thread; lock-free.
    int getPendingPosition() const { return pending_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> mode_{ManualOnly};
    std::atomic<int> pending_{0};
};

}  // namespace sarnox
