// The iFFT synthesis module: a frequency and a magnitude stream in, one sample stream out.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/fft/OverlapAddRing.h"
#include "modules/fft/PhaseVocoderSynthesisKernel.h"
#include "modules/fft/FftHopListener.h"

namespace sarnox {

/// "com.sarnox.iFFT": a phase-vocoder synthesiser. In each due block every
/// frame of the spectral inputs becomes F samples through the inverse FFT
/// (PhaseVocoderSynthesisKernel), windowed ("Window Type") and overlap-added
/// with the gain 2 / ((F / 2) V) into the output ring (OverlapAddRing); each
/// block reads block-size samples of the ring.
///
/// Behind an FFT module the input returns F samples later. The frames are
/// windowed twice (analysis and synthesis) and the squared window does not
/// always overlap-add flat: with Hanning at overlap 2 a steady sine returns at
/// 1 to 2 times its amplitude along each hop (1.5 times, flat, at overlap 4);
/// with rectangular windows at 4 times. Ring, phases and positions persist
/// across engine stop and start.
class iFFT final : public Gizmol, public SpectralHopListener {
public:
    enum ParameterId { WindowTypeParameter = 0 };
    /// Input channel ids (frequencies count before magnitudes).
    enum InputChannel { FrequencyInput = 0, MagnitudeInput = 1 };

    /// Type id, name prefix "iFFT", 1 frequency and 1 magnitude input, 1 sample
    /// output, the parameter "Window Type"; joins the hop clock.
    /// GUI thread; takes the engine lock.
    iFFT();
    /// Leaves the hop clock. GUI thread; takes the engine lock.
    ~iFFT() override;

    /// Allocates the channels and the buffers for the FFT size and overlap in
    /// use, and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// Takes "Window Type" (rounded, clamped to the window rows).
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// One block: synthesises the due frames, then reads the ring.
    /// Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The window row in use. Any thread; lock-free.
    int getWindowType() const { return windowType_.load(std::memory_order_relaxed); }
    /// The synthesiser and the ring, for inspection. Processing thread only; does not allocate.
    const PhaseVocoderSynthesisKernel& getSynthesiser() const { return synthesiser_; }
    const OverlapAddRing& getRing() const { return ring_; }

private:
    std::atomic<int> windowType_{3};
    PhaseVocoderSynthesisKernel synthesiser_;
    OverlapAddRing ring_;
};

}  // namespace sarnox
