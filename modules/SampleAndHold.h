// The sample-and-hold module: holds its input at rising, falling or either edges of a trigger.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/SampleAndHoldKernel.h"

namespace sarnox {

/// "com.sarnox.SampleAndHold": output 0 holds input 0 as it was at the last
/// edge of the trigger (input 1) chosen by "Trigger Type". Choosing a type
/// sets the last trigger sign to positive from the next block; the held value
/// survives stopping and starting the engine.
class SampleAndHold : public Gizmol {
public:
    enum ParameterId { TriggerTypeParameter = 0 };

    /// Type id, name prefix, 2 sample inputs, 1 output, the parameter "Trigger Type".
    /// GUI thread; takes the engine lock.
    SampleAndHold();

    /// Allocates and names the channels, applies the parameter, holds 0 and arms.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Takes the trigger type. Processing thread only; does not allocate (the
    /// GUI thread calls it too).
    void parameterChanged(int id) override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The trigger type in force from the next block. Any thread; lock-free.
    int getTriggerType() const { return type_.load(std::memory_order_relaxed); }
    /// The held value, armed flag and last sign. Processing thread only; does not allocate.
    const SampleAndHoldKernel& getKernel() const { return kernel_; }

private:
    std::atomic<int> type_{0};
    std::atomic<bool> typeChosen_{false};  // the next block sets the last sign to +1
    SampleAndHoldKernel kernel_;
};

}  // namespace sarnox
