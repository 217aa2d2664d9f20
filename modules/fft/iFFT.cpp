// The iFFT synthesis module: parameter, buffers and the per-block synthesis.
#include "modules/fft/iFFT.h"

#include "engine/DspTables.h"
#include "engine/StaticDSP.h"
#include "modules/fft/FftParameters.h"

namespace sarnox {

iFFT::iFFT() {
    setType("com.sarnox.iFFT");
    namePrefix_ = "iFFT";
    channelCounts_.magnitudeIn = 1;
    channelCounts_.frequencyIn = 1;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(SpectralParameters::makeWindowType(this, WindowTypeParameter));
    joinHopClock();  // last: the module is complete once the clock can reach it
}

iFFT::~iFFT() { leaveHopClock(); }

bool iFFT::init() {
    if (!allocateChannels()) return false;
    synthesiser_.prepare(StaticDSP::fftSize, StaticDSP::fftOverlap);
    ring_.prepare(StaticDSP::fftSize, StaticDSP::fftOverlap);
    // Id -1 matches every parameter branch, so the window row is read from the current "Window
    // Type" value before the first block runs.
    parameterChanged(-1);
    return true;
}

void iFFT::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == WindowTypeParameter)
        windowType_.store(SpectralParameters::choiceIndex(getParameter(WindowTypeParameter), windowKindCount),
                          std::memory_order_relaxed);
}

void iFFT::processSamples(float**, float** outputs, int frames) {
    // Each FFT hop sets frameDue_. The due block synthesises every frame of the spectral inputs in
    // one go and clears the flag, so the blocks between hops only read the ring.
    if (frameDue_) {
        const int n = synthesiser_.fftSize;
        // n / 2 is integer division. For example, F = 1024 and V = 4 give 2 / (512 * 4) = 1 /
        // 1024, which undoes the unscaled inverse transform's factor and the overlap of V frames.
        const float gain = 2.0f / (static_cast<float>(n / 2) * static_cast<float>(synthesiser_.overlap));
        const float* window = fftWindows[windowType_.load(std::memory_order_relaxed)];
        float** magnitudes = getMagnitudeInputs()[0];
        float** frequencies = getFrequencyInputs()[0];
        ring_.beginFrames();
        for (int f = 0; f < getFramesPerBlock(); ++f) {
            synthesiser_.copyFrame(magnitudes[f], frequencies[f]);
            synthesiser_.synthesise(StaticDSP::sampleRateF);
            // A stride of 2 takes only the real parts, work[2 j], which is where the inverse
            // transform leaves the frame's samples.
            ring_.addFrame(synthesiser_.work.data(), 2, window, gain);
        }
        frameDue_ = false;
    }
    // Every block reads the ring, whether or not frames were due.
    ring_.read(outputs[0], frames);
}

}  // namespace sarnox
