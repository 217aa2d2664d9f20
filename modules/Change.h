// The change module: the sign of the change of a sample stream, sample by sample.
#pragma once

#include "engine/Gizmol.h"
#include "modules/ChangeKernel.h"

namespace sarnox {

/// "com.sarnox.Change": output 0 is 0 where input 0 equals the sample before
/// it, 1 where it rose and -1 otherwise (NaN on either side included). The
/// sample before the first one after init() is 0; the module has no editor
/// and no parameters.
class Change : public Gizmol {
public:
    /// Type id, name prefix, 1 sample input, 1 output, no editor. GUI thread; takes the engine lock.
    Change();

    /// Allocates and names the channels and starts from a previous sample of 0.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

private:
    ChangeKernel kernel_;
};

}  // namespace sarnox
