// The exponential envelope module: a decay from 1 started by a trigger, its time a parameter.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/ExpEnvelopeKernel.h"

namespace sarnox {

/// "com.sarnox.ExpEnvelope": every non-zero sample of the trigger (input 0)
/// sets the envelope (output 0) to 1, from where it falls to 1 % within the
/// "Decay" time plus one millisecond; output 1 is 1 while the envelope is
/// above 0.0001. Starting the engine sets the envelope to 0.
class ExpEnvelope : public Gizmol {
public:
    enum ParameterId { DecayParameter = 0 };

    /// Type id, name prefix, 1 sample input, 2 outputs, the parameter "Decay".
    /// GUI thread; takes the engine lock.
    ExpEnvelope();

    /// Allocates and names the channels, applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// Recomputes the factor from "Decay". Processing thread only; does not
    /// allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Sets the envelope to 0. GUI thread; caller holds the engine lock.
    void resetState() override { kernel_.level = 0.0f; }

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The per-sample factor. Any thread; lock-free.
    float getFactor() const { return factor_.load(std::memory_order_relaxed); }
    /// The envelope. Processing thread only; does not allocate.
    float getLevel() const { return kernel_.level; }

private:
    std::atomic<float> factor_{0.0f};
    ExpEnvelopeKernel kernel_;
};

}  // namespace sarnox
