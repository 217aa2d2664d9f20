// The Deconcrisseur module: lowers the sample rate and the bit depth of a stereo pair.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/SampleRateBitReducerKernel.h"

namespace sarnox {

/// "com.sarnox.Deconcrisseur": inputs 0 and 1 are taken every N + 1 samples
/// and held in between, N = (1 - "Sample Rate") × 100 rounded, and each
/// output is the held value rounded to the nearest multiple of 1 / 2^k,
/// k = "Bit Depth" × 10 rounded (1 / 1024 at the default 1, whole numbers at 0).
class Deconcrisseur : public Gizmol {
public:
    enum ParameterId { SampleRateParameter = 0, BitDepthParameter = 1 };

    /// Type id, name prefix, 2 sample inputs, 2 outputs, the parameters.
    /// GUI thread; takes the engine lock.
    Deconcrisseur();

    /// Allocates the channels, empties the hold, applies the parameters.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Applies "Sample Rate" and "Bit Depth" from the next block.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// N and L in force from the next block. Any thread; lock-free.
    int getHoldLength() const { return holdLength_.load(std::memory_order_relaxed); }
    int getSteps() const { return steps_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> holdLength_{0};
    std::atomic<int> steps_{1024};
    SampleRateBitReducerKernel kernel_;
};

}  // namespace sarnox
