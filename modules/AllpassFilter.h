// The allpass filter module: a delay-line allpass, its delay time in ms from a sample input.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/AllpassFilterKernel.h"

namespace sarnox {

/// "com.sarnox.AllpassFilter": input 0 through a delay-line allpass whose loop
/// is the delay time (ms, 0 to 1000) of input 1, read once per group of 8
/// samples and rounded to whole samples. An unlinked or non-positive time gives
/// a loop of 2 samples. "Allpass coeficient" scales what returns into the loop.
class AllpassFilter : public Gizmol {
public:
    enum ParameterId { CoefficientParameter = 0 };

    /// Type id, name prefix, 2 sample inputs, 1 output, the parameter.
    /// GUI thread; takes the engine lock.
    AllpassFilter();

    /// Allocates and names the channels, applies the parameter, makes the
    /// one-second ring for the sample rate in force. GUI thread; takes the engine lock.
    bool init() override;

    /// Applies "Allpass coeficient" (taken into [0, 1]).
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Zeroes the ring; the ring position stays. GUI thread; caller holds the engine lock.
    void resetState() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The loop length in samples of the last group processed. Processing thread only; does not allocate.
    int getLoopLength() const { return kernel_.delay.lengthSamples; }

private:
    std::atomic<float> coefficient_{0.5f};
    AllpassFilterKernel kernel_;
};

}  // namespace sarnox
