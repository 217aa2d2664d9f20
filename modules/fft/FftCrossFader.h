// The spectral cross-fader: two spectral streams mixed, magnitudes with an equal-power law, frequencies linearly.
#pragma once

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.SpectralCrossFader": frequency inputs 0 and 1, magnitude inputs
/// 2 and 3 (channel ids), one output of each kind. With x = "Fader" (0 to 1,
/// read at the start of each block) the magnitude output is
/// cos(x pi/2) * A + sin(x pi/2) * B and the frequency output
/// (1 - x) * A + x * B: x = 0 passes input 0, x = 1 input 1, x = 0.5 both
/// magnitudes at 0.7071 and the mean frequency. A fader outside 0 .. 1 is held to it.
class SpectralCrossFader final : public Gizmol {
public:
    enum ParameterId { FaderParameter = 0 };
    enum InputChannel { FrequencyInputA = 0, FrequencyInputB = 1, MagnitudeInputA = 2, MagnitudeInputB = 3 };

    /// Type id, name prefix "Spectral CrossFader", channels, "Fader". GUI thread; takes no lock.
    SpectralCrossFader();

    /// Allocates the channels and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// out = c * a + s * b over n values (the equal-power mix). Any thread; lock-free.
    static void mixPower(float c, float s, const float* a, const float* b, float* out, int n);
    /// out = (1 - x) * a + x * b over n values (the linear mix). Any thread; lock-free.
    static void mixLinear(float x, const float* a, const float* b, float* out, int n);
    /// The fader value held to 0 .. 1 (NaN reads 0). Any thread; lock-free.
    float fader() const;

    void processSamples(float**, float**, int) override {}
    /// One block of magnitudes. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    /// One block of frequencies. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
};

}  // namespace sarnox
