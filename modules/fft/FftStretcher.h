// The spectral stretcher: a frame of one stream smoothed by straight lines between every k-th value.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/fft/FftStream.h"

namespace sarnox {

/// One input and one output of a stream kind. "Stretch" (0 .. 1) sets the
/// share of the frame's values that are kept, round(L * stretch) (at least 1,
/// L the frame length), evenly spaced k = L / kept apart; the output draws
/// straight lines between them (see SpectralStretchKernel). "Stretch" 1
/// passes the frame unchanged, 0 draws one line across the whole frame.
/// FrequencyStretcher and MagnitudeStretcher are the two classes.
class SpectralStretcher : public Gizmol {
public:
    enum ParameterId { StretchParameter = 0 };

    /// Allocates the channels and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// id 0 or -1: takes "Stretch". Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    void processSamples(float**, float**, int) override {}
    /// One block of the magnitude kind. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    /// One block of the frequency kind. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The "Stretch" in use. Any thread; lock-free.
    float getStretch() const { return stretch_.load(std::memory_order_relaxed); }

protected:
    /// Type id, name prefix, one input and one output of the stream's kind,
    /// GUI kind 0, "Stretch". GUI thread; takes no lock.
    SpectralStretcher(SpectralStream stream, const char* typeId, const char* namePrefix);

private:
    void stretch(float** inputs, float** outputs, int frameLength);

    const SpectralStream stream_;
    std::atomic<float> stretch_{1.0f};
};

}  // namespace sarnox
