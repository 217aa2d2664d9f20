// The spectral resynthesizer: a frequency and a magnitude stream played by a bank of table oscillators.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/fft/OscillatorBankKernel.h"
#include "modules/fft/OverlapAddRing.h"
#include "modules/fft/FftHopListener.h"

namespace sarnox {

/// "com.sarnox.SpectralResynthesizer": rebuilds sound from the spectral
/// streams with one table oscillator per bin (OscillatorBankKernel) reading the
/// "Wave Type" row of basicWavetables. In each due block every input frame
/// becomes F samples of the bank, windowed ("Window Type", no further gain)
/// and overlap-added into the output ring (OverlapAddRing); each block reads
/// block-size samples of the ring. Oscillator phases run on from frame to
/// frame; ring, phases and positions persist across engine stop and start.
class SpectralResynthesizer final : public Gizmol, public SpectralHopListener {
public:
    enum ParameterId { WaveTypeParameter = 0, WindowTypeParameter = 1 };
    /// Input channel ids (frequencies count before magnitudes).
    enum InputChannel { FrequencyInput = 0, MagnitudeInput = 1 };

    /// Type id, name prefix "Spectral Resynthesizer", 1 frequency and 1
    /// magnitude input, 1 sample output, the parameters "Wave Type" and
    /// "Window Type"; joins the hop clock. GUI thread; takes the engine lock.
    SpectralResynthesizer();
    /// Leaves the hop clock. GUI thread; takes the engine lock.
    ~SpectralResynthesizer() override;

    /// Allocates the channels and the buffers for the FFT size and overlap in
    /// use, and applies the parameters. GUI thread; takes the engine lock.
    bool init() override;

    /// Takes "Wave Type" and "Window Type" (rounded, clamped to their tables).
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// One block: resynthesises the due frames, then reads the ring.
    /// Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The wave and window rows in use. Any thread; lock-free.
    int getWaveType() const { return waveType_.load(std::memory_order_relaxed); }
    int getWindowType() const { return windowType_.load(std::memory_order_relaxed); }
    /// The oscillator bank and the ring, for inspection. Processing thread only; does not allocate.
    const OscillatorBankKernel& getBank() const { return bank_; }
    const OverlapAddRing& getRing() const { return ring_; }

private:
    std::atomic<int> waveType_{0};
    std::atomic<int> windowType_{3};
    OscillatorBankKernel bank_;
    OverlapAddRing ring_;
};

}  // namespace sarnox
