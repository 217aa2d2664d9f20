// The cross-fader module: an equal-power fade between two stereo pairs.
#pragma once

#include <string>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.CrossFader": outputs the first pair (inputs 0 and 1) times
/// cos θ plus the second pair (inputs 2 and 3) times sin θ, θ the "Fader"
/// angle (0 first pair, π/4 both, π/2 second pair) read at the start of each
/// block. No ramp.
class CrossFader : public Gizmol {
public:
    enum ParameterId { FaderParameter = 0 };

    /// Type id, name prefix, 4 sample inputs, 2 outputs, the parameter "Fader".
    /// GUI thread; takes the engine lock.
    CrossFader();

    /// Allocates the channels. GUI thread; takes the engine lock.
    bool init() override;

    /// For "Fader": "Left Signal" at 0, "Both Signals" at π/4, "Right Signal" at
    /// π/2, else the angle as "%f"; empty for any other parameter.
    /// GUI thread; takes no lock.
    std::string getValueText(const Parameter& parameter) const override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

private:
    Parameter* fader_ = nullptr;
};

}  // namespace sarnox
