// The magnitude scaler: every magnitude multiplied by a factor.
#pragma once

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.MagnitudeScaler": one magnitude input and output; every value
/// times "Scale" (0 .. 2, read at the start of each block).
class MagnitudeScaler final : public Gizmol {
public:
    enum ParameterId { ScaleParameter = 0 };

    /// Type id, name prefix "Magnitude Scaler", channels, "Scale". GUI thread; takes no lock.
    MagnitudeScaler();

    /// Allocates the channels and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// out = scale * in over n values. Any thread; lock-free.
    static void scaleFrame(float scale, const float* in, float* out, int n);

    void processSamples(float**, float**, int) override {}
    /// One block. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
};

}  // namespace sarnox
