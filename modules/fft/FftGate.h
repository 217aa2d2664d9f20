// The spectral gate: the bins of one stream whose value lies between two gliding bounds pass, the others are zeroed.
#pragma once

#include "engine/Gizmol.h"
#include "modules/fft/FftGateKernel.h"
#include "modules/fft/FftStream.h"

namespace sarnox {

/// One input and one output of a stream kind. Values between "Bound 1" and
/// "Bound 2" (in either order, bounds included) pass; the others become 0.
/// When a bound changes, the gate glides to it linearly over the values of the
/// next block (all its frames, value after value) and reaches it at the end
/// of the block. A new gate starts from bounds of 0, so its first block glides
/// from 0 to the parameters. FrequencyGate (bounds 0 .. sample rate / 2 Hz,
/// default the whole range) and MagnitudeGate (0 .. 1) are the two classes.
class SpectralGate : public Gizmol {
public:
    enum ParameterId { Bound1Parameter = 0, Bound2Parameter = 1 };

    /// Allocates the channels; both current bounds start at 0. GUI thread; takes the engine lock.
    bool init() override;

    void processSamples(float**, float**, int) override {}
    /// One block of the magnitude kind. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    /// One block of the frequency kind. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The current bounds. Processing thread only; does not allocate.
    float getCurrentBound1() const { return kernel_.first; }
    float getCurrentBound2() const { return kernel_.second; }

protected:
    /// Type id, name prefix, one input and one output of the stream's kind,
    /// GUI kind 0, the two bounds over 0 .. top with their defaults and unit.
    /// GUI thread; takes no lock.
    SpectralGate(SpectralStream stream, const char* typeId, const char* namePrefix, float top, float default2,
                 const char* unit);

private:
    void gate(float** inputs, float** outputs, int frameLength);

    const SpectralStream stream_;
    SpectralGateKernel kernel_;  // processing thread (zeroed by init)
};

}  // namespace sarnox
