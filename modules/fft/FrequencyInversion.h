// The frequency inversion: each frequency mirrored against the largest one of the block so far.
#pragma once

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.FrequencyInversion": one frequency input and output, no
/// parameters, no editor. Frame after frame, m is the largest value met so
/// far in the block (starting at 0 and not reset between the frames of one
/// block), and every output value is m minus its input value.
class FrequencyInversion final : public Gizmol {
public:
    /// Type id, name prefix "Frequency Inversion", channels, GUI kind 2 (none).
    /// GUI thread; takes no lock.
    FrequencyInversion();

    /// Allocates the channels. GUI thread; takes the engine lock.
    bool init() override;

    /// Raises m to the largest of in[0 .. n-1] and writes out = m - in;
    /// answers m. Any thread; lock-free.
    static float invert(float m, const float* in, float* out, int n);

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    /// One block. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
};

}  // namespace sarnox
