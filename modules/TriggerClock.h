// The trigger clock module: a pulse every N samples, N from an input, with a reset input.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/LinkedInputs.h"
#include "modules/TriggerClockKernel.h"

namespace sarnox {

/// "com.sarnox.TriggerClock": while "Active", output 0 pulses 1.0 every N
/// samples, N being |input 0| rounded (halves upward) and read again at every
/// pulse; a reset pulse on input 1 (exactly 1.0) restarts the countdown. While
/// inactive the output keeps what the last active block wrote. Switching
/// "Active" on and stopping the engine restart the countdown too.
class TriggerClock : public Gizmol {
public:
    enum ParameterId { ActiveParameter = 0 };

    /// Type id, name prefix, 2 sample inputs, 1 output, the parameter "Active".
    /// GUI thread; takes the engine lock.
    TriggerClock();

    /// Allocates and names the channels, applies the parameter, asks for a
    /// restart. GUI thread; takes the engine lock.
    bool init() override;

    /// Takes "Active"; switching it on restarts the countdown. Processing
    /// thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Zeroes the output and restarts the countdown. GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// GUI thread; caller holds the engine lock.
    void firstInputLinked(std::uint16_t channelId) override { linked_.linked(channelId); }
    /// GUI thread; caller holds the engine lock.
    void lastInputUnlinked(std::uint16_t channelId) override { linked_.unlinked(channelId); }

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Whether the clock runs. Any thread; lock-free.
    bool isRunning() const { return active_.load(std::memory_order_relaxed); }
    /// The countdown. Processing thread only; does not allocate.
    const TriggerClockKernel& getKernel() const { return kernel_; }

private:
    std::atomic<bool> active_{false};
    std::atomic<bool> reloadPending_{true};
    LinkedInputs linked_;
    TriggerClockKernel kernel_;
};

}  // namespace sarnox
