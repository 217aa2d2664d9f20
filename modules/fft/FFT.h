// The FFT analysis module: one sample stream in, a frequency and a magnitude stream out.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/fft/PhaseVocoderAnalysisKernel.h"
#include "modules/fft/FftHopListener.h"

namespace sarnox {

/// "com.sarnox.FFT": a phase-vocoder analyser. Sample input 0 fills a sliding
/// FIFO; every hop of F / V samples the FIFO is windowed ("Window Type") and
/// transformed, and each bin's magnitude and true frequency go to the output
/// frames (see SpectralFrame for their layout).
///
/// The FIFO advances only while a frame is due: from the first hop after
/// construction on, that is always. Before it the outputs are zero frames.
/// FIFO, phases and frames persist across engine stop and start.
class FFT final : public Gizmol, public SpectralHopListener {
public:
    enum ParameterId { WindowTypeParameter = 0 };
    /// Output channel ids (frequencies count before magnitudes).
    enum OutputChannel { FrequencyOutput = 0, MagnitudeOutput = 1 };

    /// Type id, name prefix "FFT", 1 sample input, 1 frequency and 1 magnitude
    /// output, the parameter "Window Type"; joins the hop clock.
    /// GUI thread; takes the engine lock.
    FFT();
    /// Leaves the hop clock. GUI thread; takes the engine lock.
    ~FFT() override;

    /// Allocates the channels and the analyser for the FFT size and overlap in
    /// use, and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// Takes "Window Type" (rounded, clamped to the window rows).
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// One block: analyses the input when a frame is due, else writes zero frames.
    /// Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The window row in use. Any thread; lock-free.
    int getWindowType() const { return windowType_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> windowType_{3};
    PhaseVocoderAnalysisKernel analyser_;
};

}  // namespace sarnox
