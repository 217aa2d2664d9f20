// The FIR module: a fixed 33-tap Hilbert transformer.
#pragma once

#include "engine/Gizmol.h"
#include "modules/HilbertFirKernel.h"

namespace sarnox {

/// "com.sarnox.FIR": input 0 through the 33-tap Hilbert transformer. The "FIR"
/// choice is kept and saved, but every slot applies the same kernel.
class FIR : public Gizmol {
public:
    enum ParameterId { FirParameter = 0 };

    /// Type id, name prefix, 1 sample input, 1 output, the parameter "FIR".
    /// GUI thread; takes the engine lock.
    FIR();

    /// Allocates the channels, zeroes the history, applies the parameter.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Zeroes the output and the history. GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

private:
    HilbertFirKernel kernel_;
};

}  // namespace sarnox
