// The pan module: one mono input spread over a stereo pair by the constant-power law.
#pragma once

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.Pan": output 0 is the input times cos θ, output 1 the input
/// times sin θ, θ the "Pan" angle (0 left, π/4 centre, π/2 right) read at the
/// start of each block. No ramp.
class Pan : public Gizmol {
public:
    enum ParameterId { PanParameter = 0 };

    /// Type id, name prefix, 1 sample input, 2 outputs, the parameter "Pan".
    /// GUI thread; takes the engine lock.
    Pan();

    /// Allocates the channels and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

private:
    Parameter* pan_ = nullptr;
};

}  // namespace sarnox
