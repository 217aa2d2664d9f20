// The spectral resynthesizer: parameters, buffers and the per-block resynthesis.
#include "modules/fft/FftResynthesizer.h"

#include "engine/DspTables.h"
#include "engine/StaticDSP.h"
#include "modules/fft/FftParameters.h"

namespace sarnox {

SpectralResynthesizer::SpectralResynthesizer() {
    setType("com.sarnox.SpectralResynthesizer");
    namePrefix_ = "Spectral Resynthesizer";
    channelCounts_.magnitudeIn = 1;
    channelCounts_.frequencyIn = 1;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(SpectralParameters::makeWaveType(this, WaveTypeParameter));
    addParameter(SpectralParameters::makeWindowType(this, WindowTypeParameter));
    ensureBasicWavetables();  // its blocks read them
    joinHopClock();  // last: the module is complete once the clock can reach it
}

// Leaving first keeps the hop clock from calling fftHop while the object is being torn down.
SpectralResynthesizer::~SpectralResynthesizer() { leaveHopClock(); }

bool SpectralResynthesizer::init() {
    if (!allocateChannels()) return false;
    // Both buffers are prepared here for the FFT size and overlap, so processSamples finds them
    // ready.
    bank_.prepare(StaticDSP::fftSize);
    ring_.prepare(StaticDSP::fftSize, StaticDSP::fftOverlap);
    parameterChanged(-1);
    return true;
}

void SpectralResynthesizer::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // The index is clamped to the table's row count so the row lookups in processSamples stay in
    // range; id -1 refreshes both.
    if (id == -1 || id == WaveTypeParameter)
        waveType_.store(SpectralParameters::choiceIndex(getParameter(WaveTypeParameter), waveKindCount),
                        std::memory_order_relaxed);
    if (id == -1 || id == WindowTypeParameter)
        windowType_.store(SpectralParameters::choiceIndex(getParameter(WindowTypeParameter), windowKindCount),
                          std::memory_order_relaxed);
}

void SpectralResynthesizer::processSamples(float**, float** outputs, int frames) {
    // fftHop sets frameDue_ once per hop; only then are the block's frames resynthesised, and
    // other blocks only drain the ring.
    if (frameDue_) {
        const float* window = fftWindows[windowType_.load(std::memory_order_relaxed)];
        const float* table = basicWavetables[waveType_.load(std::memory_order_relaxed)];
        float** magnitudes = getMagnitudeInputs()[0];
        float** frequencies = getFrequencyInputs()[0];
        ring_.beginFrames();
        for (int f = 0; f < getFramesPerBlock(); ++f) {
            bank_.copyFrame(magnitudes[f], frequencies[f]);
            bank_.run(table, basicWavetableStepsPerHz);
            // Each frame's bank output is windowed with stride 1 and gain 1 and added into the
            // ring.
            ring_.addFrame(bank_.bank.data(), 1, window, 1.0f);
        }
        // Cleared so later blocks of the same hop do not add the frames a second time.
        frameDue_ = false;
    }
    // Read in every block, due or not, so the output keeps flowing between hops.
    ring_.read(outputs[0], frames);
}

}  // namespace sarnox
