// The comb filter module: a feedback comb with damping, its delay time in ms from a sample input.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/CombFilterKernel.h"

namespace sarnox {

/// "com.sarnox.CombFilter": input 0 through a feedback comb whose loop is the
/// delay time (ms, 0 to 1000) of input 1, read once per group of 8 samples. An
/// unlinked or non-positive time gives a loop of 2 samples, one of a second or
/// more a loop of one second less a sample. "Feedback" scales what returns
/// into the loop, "Dampening" is the one-pole low-pass in it.
class CombFilter : public Gizmol {
public:
    enum ParameterId { FeedbackParameter = 0, DampeningParameter = 1 };

    /// Type id, name prefix, 2 sample inputs, 1 output, the parameters.
    /// GUI thread; takes the engine lock.
    CombFilter();

    /// Allocates and names the channels, applies the parameters, makes the
    /// one-second ring for the sample rate in force. GUI thread; takes the engine lock.
    bool init() override;

    /// Applies "Feedback" and "Dampening" (each taken into [0, 1]).
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Zeroes the ring; the damping store and the ring position stay.
    /// GUI thread; caller holds the engine lock.
    void resetState() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The loop length in samples of the last group processed. Processing thread only; does not allocate.
    int getLoopLength() const { return kernel_.delay.lengthSamples; }
    /// Entries in the ring (the sample rate at init). Processing thread only; does not allocate.
    int getRingSize() const { return static_cast<int>(kernel_.ring.size()); }

private:
    std::atomic<float> feedback_{0.5f};
    std::atomic<float> damp_{0.5f};
    CombFilterKernel kernel_;
};

}  // namespace sarnox
