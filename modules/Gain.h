// The stereo gain module: two channels scaled by one gain that ramps over a block to each new value.
#pragma once

#include <atomic>
#include <string>

#include "engine/Gizmol.h"
#include "modules/GainRampKernel.h"

namespace sarnox {

/// "com.sarnox.Gain": outputs 0 and 1 are inputs 0 and 1 times the
/// "Amplitude" gain. A new value is reached by a linear ramp over the next
/// block; a new module fades in over its first block.
class Gain : public Gizmol {
public:
    enum ParameterId { AmplitudeParameter = 0 };

    /// Type id, name prefix, 2 sample inputs, 2 outputs, the parameter "Amplitude".
    /// GUI thread; takes the engine lock.
    Gain();

    /// Allocates the channels, applies the parameter and starts the gain at 0.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Takes the "Amplitude" value as the new target.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// The decibel text of the target gain ("-oo dB" for 0). GUI thread; takes no lock.
    std::string getValueText(const Parameter& parameter) const override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    /// Its block depends on its inputs, state and parameters alone. Any thread; lock-free.
    bool runsInAnyOrder() const override { return true; }
    /// Gains run side by side: each its own block, one after another in one call.
    /// Any thread; lock-free.
    const void* sideBySideKind() const override;
    /// The blocks of the gains among `modules` that process (neither muted nor
    /// passed through), each the very samples of its processSamples.
    /// Processing thread only; does not allocate.
    void processSideBySide(Gizmol* const* modules, int count, bool* handled) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The gain the ramp stands at. Processing thread only; does not allocate.
    float getCurrentGain() const { return ramp_.current; }

private:
    // One block of the ramp over the two channels; wide: the AVX2 form (WideLanes::enabled()).
    void scaleBlock(float* const* inputs, float* const* outputs, int frames, bool wide);

    std::atomic<float> target_{0.0f};
    GainRampKernel ramp_;
};

}  // namespace sarnox
