// The ADSR envelope module: a linear envelope with its four times as parameters.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/AdsrKernel.h"
#include "modules/LinkedInputs.h"

namespace sarnox {

/// "com.sarnox.ADSREnvelope": a linear attack-decay-sustain-release envelope
/// on output 0 and its activity gate (1 while not idle) on output 1, driven by
/// the gate (input 0) and the retrigger (input 1), each on for a sample of
/// exactly 1.0. Times in milliseconds become whole samples (nearest, ties to
/// even). The stage and level survive stopping and starting the engine.
class ADSREnvelope : public Gizmol {
public:
    enum ParameterId { AttackParameter = 0, DecayParameter = 1, SustainParameter = 2, ReleaseParameter = 3 };

    /// Type id, name prefix, 2 sample inputs, 2 outputs, the four parameters.
    /// GUI thread; takes the engine lock.
    ADSREnvelope();

    /// Allocates and names the channels, idles the envelope, applies the parameters.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// 0 recomputes the attack length; 1, 2 and 3 the decay, sustain and
    /// release together; -1 everything. Processing thread only; does not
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

    /// The segment lengths in samples. Any thread; lock-free.
    int getAttackSamples() const { return attackSamples_.load(std::memory_order_relaxed); }
    int getDecaySamples() const { return decaySamples_.load(std::memory_order_relaxed); }
    int getReleaseSamples() const { return releaseSamples_.load(std::memory_order_relaxed); }
    /// The envelope's stage and level. Processing thread only; does not allocate.
    const AdsrKernel& getKernel() const { return kernel_; }

private:
    double readParameter(int id) const;

    std::atomic<int> attackSamples_{0};
    std::atomic<int> decaySamples_{0};
    std::atomic<int> releaseSamples_{0};
    std::atomic<double> sustain_{0.0};
    LinkedInputs linked_;
    AdsrKernel kernel_;
};

}  // namespace sarnox
