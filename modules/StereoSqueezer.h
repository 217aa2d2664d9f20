// The stereo squeezer module: narrows the stereo image by mixing each side into the other.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.StereoSqueezer": output 0 = a × input 0 + b × input 1 and
/// output 1 = a × input 1 + b × input 0, with a = w / 2 + 1/2 and
/// b = (1 - w) / 2 for the "Width" w (1: unchanged, 0: both outputs the mean).
class StereoSqueezer : public Gizmol {
public:
    enum ParameterId { WidthParameter = 0 };

    /// Type id, name prefix, 2 sample inputs, 2 outputs, the parameter "Width".
    /// GUI thread; takes the engine lock.
    StereoSqueezer();

    /// Allocates the channels and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// Applies "Width" from the next block.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

private:
    std::atomic<float> width_{1.0f};
};

}  // namespace sarnox
