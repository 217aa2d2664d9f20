// The accumulator module: accumulates its input with a chosen operation, with reset and wrap-around.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/AccumKernel.h"
#include "modules/LinkedInputs.h"

namespace sarnox {

/// "com.sarnox.Accum": accumulates input 0 with the "Accumulation Type"
/// operation (+=, -=, *=, /=); a reset sample of exactly 1.0 on input 2
/// restarts from input 1; with "Loop values between Low/High" the value wraps
/// between inputs 3 and 4. The accumulated value survives stopping and
/// starting the engine.
class Accum : public Gizmol {
public:
    enum ParameterId { OperationParameter = 0, LoopParameter = 1 };
    enum Input { ValueInput = 0, StartInput, ResetInput, LowerBoundInput, HigherBoundInput };

    /// Type id, name prefix, 5 sample inputs, 1 output, the two parameters.
    /// GUI thread; takes the engine lock.
    Accum();

    /// Allocates and names the channels, zeroes the accumulator, applies the
    /// parameters. GUI thread; takes the engine lock.
    bool init() override;

    /// Takes the operation and the loop flag. Processing thread only; does not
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

    /// The operation and loop flag in force. Any thread; lock-free.
    int getOperation() const { return operation_.load(std::memory_order_relaxed); }
    bool isLooping() const { return loop_.load(std::memory_order_relaxed); }
    /// The accumulated value. Processing thread only; does not allocate.
    float getValue() const { return kernel_.accumulator; }

private:
    std::atomic<int> operation_{0};
    std::atomic<bool> loop_{false};
    LinkedInputs linked_;
    AccumKernel kernel_;
};

}  // namespace sarnox
