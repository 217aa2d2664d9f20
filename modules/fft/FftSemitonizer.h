// The semitonizer: every bin's frequency moved to the nearest equal-tempered note.
#pragma once

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.SpectralSemitonizer": frequency input 0 and magnitude input 1
/// (channel ids), one output of each. Each bin's frequency becomes the
/// frequency of its nearest MIDI note (69 = 440 Hz) when that note is 0 ..
/// 127; zero, negative, non-finite, very low and very high frequencies pass
/// unchanged. Magnitudes pass unchanged. No parameters, no editor.
class SpectralSemitonizer final : public Gizmol {
public:
    enum InputChannel { FrequencyInput = 0, MagnitudeInput = 1 };
    enum OutputChannel { FrequencyOutput = 0, MagnitudeOutput = 1 };

    /// Type id, name prefix "Spectral Semitonizer", channels, GUI kind 2 (none).
    /// GUI thread; takes no lock.
    SpectralSemitonizer();

    /// Allocates the channels. GUI thread; takes the engine lock.
    bool init() override;

    /// out[k] = the nearest note's frequency of in[k] (in[k] itself without
    /// a note) over n values. Any thread; lock-free.
    static void semitonize(const float* in, float* out, int n);

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    /// One block: frequencies to notes, magnitudes copied. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
};

}  // namespace sarnox
