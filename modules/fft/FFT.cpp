// The FFT analysis module: parameter, buffers and the per-block analysis.
#include "modules/fft/FFT.h"

#include <cstring>

#include "engine/DspTables.h"
#include "engine/StaticDSP.h"
#include "modules/fft/FftFrame.h"
#include "modules/fft/FftParameters.h"

namespace sarnox {

FFT::FFT() {
    setType("com.sarnox.FFT");
    namePrefix_ = "FFT";
    channelCounts_.sampleIn = 1;
    channelCounts_.magnitudeOut = 1;
    channelCounts_.frequencyOut = 1;
    guiKind_ = GuiKind::Generic;
    // The window choice is the module's only parameter, with id WindowTypeParameter (0).
    addParameter(SpectralParameters::makeWindowType(this, WindowTypeParameter));
    joinHopClock();  // last: the module is complete once the clock can reach it
}

// The destructor body leaves the hop clock before any members, the analyser included, are
// destroyed.
FFT::~FFT() { leaveHopClock(); }

bool FFT::init() {
    if (!allocateChannels()) return false;
    // The analyser is sized from the FFT size and overlap in force when init runs.
    analyser_.prepare(StaticDSP::fftSize, StaticDSP::fftOverlap);
    parameterChanged(-1);
    return true;
}

void FFT::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // choiceIndex keeps the index within windowKindCount, so the fftWindows row read in
    // processSamples stays inside the table.
    if (id == -1 || id == WindowTypeParameter)
        windowType_.store(SpectralParameters::choiceIndex(getParameter(WindowTypeParameter), windowKindCount),
                          std::memory_order_relaxed);
}

void FFT::processSamples(float** inputs, float**, int frames) {
    float** magnitudes = getMagnitudeOutputs()[0];
    float** frequencies = getFrequencyOutputs()[0];
    const int slots = getFramesPerBlock();
    // While no frame is due, the input is not passed to the analyser at all. Only zero frames go
    // out.
    if (!frameDue_) {
        // Before the first hop: zero frames.
        const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(SpectralFrame::binCount(analyser_.fftSize));
        for (int f = 0; f < slots; ++f) {
            std::memset(magnitudes[f], 0, bytes);
            std::memset(frequencies[f], 0, bytes);
        }
        return;
    }
    // The window row is read once per block from the atomic, so a change takes effect at the next
    // block.
    const float* window = fftWindows[windowType_.load(std::memory_order_relaxed)];
    // A positive count returned by the analyser clears frameDue_. Until frameDue_ is set again,
    // later blocks take the zero-frame path above.
    if (analyser_.process(inputs[0], frames, magnitudes, frequencies, slots, window, StaticDSP::sampleRateF) > 0)
        frameDue_ = false;
}

}  // namespace sarnox
