// The sync extractor module: the tempo and transport of its tempo source as eight sample streams.
#pragma once

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.SyncExtractor": outputs, constant over each block, the playing
/// flag, tempo, time-signature numerator and denominator, samples per beat,
/// position and last bar start in quarter notes of the tempo source the module
/// follows, and on output 7 a pulse on the sample where the next bar starts.
/// Without a source or its information: 0, 120, 4, 4, the samples per beat of
/// 120 BPM, 0, 0 and no pulse. No inputs, no parameters, no editor.
class SyncExtractor : public Gizmol {
public:
    enum Output {
        PlayingOutput = 0,
        TempoOutput,
        NumeratorOutput,
        DenominatorOutput,
        SamplesPerBeatOutput,
        PpqPositionOutput,
        BarStartOutput,
        BarTriggerOutput,
        outputCount
    };

    /// Type id, name prefix, 8 sample outputs, GUI kind None, follows a tempo
    /// source; the samples per beat of 120 BPM at the sample rate in force.
    /// GUI thread; takes the engine lock.
    SyncExtractor();

    /// Allocates and names the channels. GUI thread; takes the engine lock.
    bool init() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The samples per beat at 120 BPM, fixed at construction. Any thread; lock-free.
    float getDefaultSamplesPerBeat() const { return defaultSamplesPerBeat_; }

private:
    float defaultSamplesPerBeat_ = 0.0f;
};

}  // namespace sarnox
