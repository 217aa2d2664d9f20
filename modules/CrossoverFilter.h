// The crossover filter module: complementary low-pass and high-pass outputs, first or fifth order.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/FifthOrderCrossoverKernel.h"
#include "modules/FirstOrderCrossoverKernel.h"

namespace sarnox {

/// "com.sarnox.CrossoverFilter": splits input 0 at the frequency (Hz) of
/// input 1 into a low band (output 0) and a high band (output 1). "Crossover
/// Type" 0 is the first-order pair, whose bands add up to the input, with the
/// frequency read once per group of 8 samples; 1 is the fifth-order pair,
/// whose bands add up to an allpass of the input, with the frequency read once
/// per block and held at 50 Hz or above.
class CrossoverFilter : public Gizmol {
public:
    enum ParameterId { CrossoverTypeParameter = 0 };

    /// Type id, name prefix, 2 sample inputs, 2 outputs, the parameter "Crossover Type".
    /// GUI thread; takes the engine lock.
    CrossoverFilter();

    /// Allocates and names the channels, applies the parameter and starts both
    /// filters at rest. GUI thread; takes the engine lock.
    bool init() override;

    /// Applies "Crossover Type" from the next block.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Zeroes the outputs and clears both filters' histories. GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The type in force from the next block (0 or 1). Any thread; lock-free.
    int getCrossoverType() const { return type_.load(std::memory_order_relaxed); }
    /// The fifth-order filter's coefficients. Processing thread only; does not allocate.
    const FifthOrderCrossoverKernel::Coefficients& getFifthOrderCoefficients() const { return fifth_.c; }

private:
    std::atomic<int> type_{0};
    FirstOrderCrossoverKernel first_;
    FifthOrderCrossoverKernel fifth_;
};

}  // namespace sarnox
