// The pitch scaler: a spectrum transposed by moving every bin's pair to the bin the scale points to.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/fft/PitchScaleKernel.h"

namespace sarnox {

/// "com.sarnox.PitchScaler": frequency input and output 0, magnitude input
/// and output 1 (channel ids). "Scale" (0 .. 2) transposes the spectrum: bin j
/// takes the frequency (times the scale) and the magnitude of bin
/// round(j / scale); bins without a source of their own repeat the bin below,
/// and with a scale below 1 the bins whose source lies beyond the frame are 0.
/// Both outputs are written in the frequency processing.
class FrequencyScaler final : public Gizmol {
public:
    enum ParameterId { ScaleParameter = 0 };
    enum InputChannel { FrequencyInput = 0, MagnitudeInput = 1 };
    enum OutputChannel { FrequencyOutput = 0, MagnitudeOutput = 1 };

    /// Type id, name prefix "Pitch Scaler", channels, "Scale". GUI thread; takes no lock.
    FrequencyScaler();

    /// Allocates the channels and applies "Scale". GUI thread; takes the engine lock.
    bool init() override;

    /// id -1 or 0: takes "Scale". Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    /// One block of both streams. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The scale in use. Any thread; lock-free.
    float getScale() const { return scale_.load(std::memory_order_relaxed); }

private:
    std::atomic<float> scale_{0.0f};
};

}  // namespace sarnox
