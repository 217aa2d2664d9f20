// The basic exponential envelope module: the decay envelope with its time read from an input.
#pragma once

#include "engine/Gizmol.h"
#include "modules/ExpEnvelopeKernel.h"

namespace sarnox {

/// "com.sarnox.BasicExpEnvelope": the envelope of ExpEnvelope with the decay
/// time in milliseconds read as |input 1| at the first sample of each block;
/// the factor is recomputed only when that time changes. A NaN time is
/// ignored (the previous one stays). Starting the engine sets the envelope to
/// 0. No parameters, no editor.
class BasicExpEnvelope : public Gizmol {
public:
    /// Type id, name prefix, 2 sample inputs, 2 outputs, GUI kind None.
    /// GUI thread; takes the engine lock.
    BasicExpEnvelope();

    /// Allocates and names the channels; decay time 0 with its factor.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Sets the envelope to 0. GUI thread; caller holds the engine lock.
    void resetState() override { kernel_.level = 0.0f; }

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The decay time and factor in use. Processing thread only; does not allocate.
    float getDecayTime() const { return decayMs_; }
    float getFactor() const { return factor_; }
    /// The envelope. Processing thread only; does not allocate.
    float getLevel() const { return kernel_.level; }

private:
    float decayMs_ = 0.0f;
    float factor_ = 0.0f;
    ExpEnvelopeKernel kernel_;
};

}  // namespace sarnox
