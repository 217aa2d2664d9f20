// The Moog VCF module: a four-stage ladder low-pass driven by cutoff and resonance parameters.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/LadderFilterKernel.h"

namespace sarnox {

/// "com.sarnox.MoogVCF": filters its one sample input through the ladder. The
/// "Cutoff Frequency" (0 to 1.16, raised to 0.05 unless the hidden mode is on)
/// and "Resonance" (0 to 4) parameters set it; the ladder keeps its state
/// across starts of processing and forgets it when processing stops.
class MoogVCF : public Gizmol {
public:
    enum ParameterId { CutoffParameter = 0, ResonanceParameter = 1 };

    /// Type id, name prefix, 1 sample input, 1 output, the two parameters.
    /// GUI thread; takes the engine lock.
    MoogVCF();

    /// Allocates the channels, clears the ladder and applies the parameters.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Any parameter change recomputes the ladder's working values at the next block.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Zeroes the output and the ladder's stages. GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The ladder (its working values and stages). Processing thread only; does not allocate.
    const LadderFilterKernel& getLadder() const { return kernel_; }

private:
    void applyPendingParameters();

    std::atomic<float> pendingCutoff_{0.58f};
    std::atomic<float> pendingResonance_{2.0f};
    std::atomic<bool> parametersPending_{false};
    LadderFilterKernel kernel_;
};

}  // namespace sarnox
