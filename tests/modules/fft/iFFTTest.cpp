// Tests of the iFFT synthesis module and of the FFT-to-iFFT chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/DspTables.h"
#include "modules/fft/FFT.h"
#include "modules/fft/FftTestRig.h"
#include "modules/fft/iFFT.h"

namespace sarnox {
namespace {

using test::FrameSource;
using test::ScriptedSource;
using test::SpectralGraph;

constexpr double binWidth = 44100.0 / 512.0;

/// Scripted frames into an iFFT module.
struct SynthesisRig {
    SpectralGraph spectral;
    FrameSource& frames;
    iFFT& synth;

    SynthesisRig(int block, int fftSize, int overlap, int window)
        : spectral(block, fftSize, overlap), frames(spectral.graph.add<FrameSource>()), synth(spectral.graph.add<iFFT>()) {
        spectral.graph.link(frames, 0, synth, iFFT::FrequencyInput);
        spectral.graph.link(frames, 1, synth, iFFT::MagnitudeInput);
        test::setAndNotify(synth, iFFT::WindowTypeParameter, static_cast<float>(window));
    }
};

TEST(iFFT, IsNamedWithFrequencyThenMagnitudeInputs) {
    SpectralGraph spectral(256, 512, 2);
    iFFT& synth = spectral.graph.add<iFFT>();
    EXPECT_EQ(synth.getType(), "com.sarnox.iFFT");
    EXPECT_EQ(synth.getNamePrefix(), "iFFT");
    ASSERT_EQ(synth.getInputChannels().size(), 2u);
    EXPECT_EQ(synth.getInputChannels()[iFFT::FrequencyInput].type, ChannelType::Frequencies);
    EXPECT_EQ(synth.getInputChannels()[iFFT::MagnitudeInput].type, ChannelType::Magnitudes);
    ASSERT_EQ(synth.getOutputChannels().size(), 1u);
    EXPECT_EQ(synth.getWindowType(), WindowHanning);
    test::setAndNotify(synth, iFFT::WindowTypeParameter, 7.0f);
    EXPECT_EQ(synth.getWindowType(), WindowBlackman);
}

// One bin of magnitude m at its centre frequency: each frame is a cosine of
// amplitude F m, windowed and scaled by 2 / ((F / 2) V); with the rectangular
// window the V overlapping frames agree, so the output is a steady cosine of
// amplitude 4 m at the bin's frequency.
TEST(iFFT, OneBinGivesACosineAtItsFrequency) {
    for (int overlap : {1, 2, 4}) {
        SCOPED_TRACE(overlap);
        SynthesisRig rig(128, 512, overlap, WindowRectangular);
        rig.frames.setBin(8, 0.125f, static_cast<float>(8 * binWidth));
        const std::vector<float> out = rig.spectral.runSamples(rig.synth, 40);
        const test::SinusoidFit fit = test::fitSinusoid(out, 2048, 2048, 8.0 / 512.0);
        EXPECT_NEAR(fit.amplitude, 0.5, 1e-4);
        EXPECT_LT(fit.worstError, 1e-4);
    }
}

// The frequency moves a bin's partial within the bin: 1.5 bin widths above
// bin 8's centre at overlap 4 still comes out at that frequency.
TEST(iFFT, FrequencyOffTheBinCentreIsPlayedAtThatFrequency) {
    SynthesisRig rig(128, 512, 4, WindowRectangular);
    const double hz = 8.5 * binWidth;
    rig.frames.setBin(8, 0.125f, static_cast<float>(hz));
    const std::vector<float> out = rig.spectral.runSamples(rig.synth, 40);
    const test::SinusoidFit fit = test::fitSinusoid(out, 2048, 2048, hz / 44100.0);
    EXPECT_GT(fit.amplitude, 0.2);  // the frames no longer agree in phase everywhere: a ripple, not a loss
}

// A zero frequency empties its bin, bin 0 excepted: bin 0 alone gives a constant.
TEST(iFFT, ZeroFrequenciesSilenceEveryBinButBinZero) {
    SynthesisRig rig(256, 512, 2, WindowRectangular);
    for (int k = 0; k <= 256; ++k) rig.frames.setBin(k, 0.1f, 0.0f);
    const std::vector<float> out = rig.spectral.runSamples(rig.synth, 12);
    for (std::size_t i = 2048; i < out.size(); ++i) ASSERT_NEAR(out[i], 0.4f, 1e-5) << i;
}

TEST(iFFT, UnlinkedInputsGiveSilence) {
    SpectralGraph spectral(256, 512, 2);
    iFFT& synth = spectral.graph.add<iFFT>();
    for (float y : spectral.runSamples(synth, 8)) ASSERT_EQ(y, 0.0f);
}

// FFT 2048, overlap 2, block 256: a frame is made every fourth block, and every
// block reads 256 samples of the ring.
TEST(iFFT, AHopLongerThanTheBlockMakesAFrameEveryFewBlocks) {
    SynthesisRig rig(256, 2048, 2, WindowRectangular);
    rig.frames.setBin(8, 0.125f, static_cast<float>(8 * 44100.0 / 2048));
    std::vector<int> frameBlocks;
    int lastWrite = rig.synth.getRing().writePosition, lastCounter = rig.synth.getRing().frameCounter;
    for (int b = 0; b < 16; ++b) {
        rig.spectral.runSamples(rig.synth);
        const OverlapAddRing& ring = rig.synth.getRing();
        if (ring.writePosition != lastWrite || ring.frameCounter != lastCounter) frameBlocks.push_back(b);
        lastWrite = ring.writePosition;
        lastCounter = ring.frameCounter;
    }
    EXPECT_EQ(frameBlocks, (std::vector<int>{4, 8, 12}));
    EXPECT_EQ(rig.synth.getRing().readPosition, 1024 + 256 * 12 - 2048);  // set to F - H in block 4, 256 a block
}

// Several frames per block (hop 64, block 256): the block reads around the end
// of the ring, and the output stays one clean cosine.
TEST(iFFT, SeveralFramesPerBlockReadAroundTheRing) {
    SynthesisRig rig(256, 512, 8, WindowRectangular);
    ASSERT_EQ(StaticDSP::framesPerBlock, 4);
    rig.frames.setBin(8, 0.125f, static_cast<float>(8 * binWidth));
    const std::vector<float> out = rig.spectral.runSamples(rig.synth, 24);
    const test::SinusoidFit fit = test::fitSinusoid(out, 2048, 3072, 8.0 / 512.0);
    EXPECT_NEAR(fit.amplitude, 0.5, 1e-4);
    EXPECT_LT(fit.worstError, 1e-4);
}

// The summed phases stay within a half turn, so a high bin keeps its phase
// precision after thousands of frames and the frames still add up to one cosine.
TEST(iFFT, PhasesKeepTheirPrecisionOverALongRun) {
    SynthesisRig rig(256, 512, 2, WindowRectangular);
    rig.frames.setBin(201, 0.125f, static_cast<float>(201 * binWidth));
    for (int b = 0; b < 4000; ++b) rig.spectral.runSamples(rig.synth);
    const std::vector<float> out = rig.spectral.runSamples(rig.synth, 8);
    for (int k = 0; k <= 256; ++k) ASSERT_LE(std::fabs(rig.synth.getSynthesiser().summedPhases[k]), M_PI + 1e-6) << k;
    const test::SinusoidFit fit = test::fitSinusoid(out, 0, 2048, 201.0 / 512.0);
    EXPECT_NEAR(fit.amplitude, 0.5, 1e-3);
    EXPECT_LT(fit.worstError, 1e-3);
}

// A NaN or infinite frequency does not leave its bin broken once the frames are sound again.
TEST(iFFT, NonFiniteFrequenciesDoNotSilenceABinForGood) {
    SynthesisRig rig(256, 512, 2, WindowRectangular);
    rig.frames.setBin(8, 0.125f, INFINITY);
    rig.spectral.runSamples(rig.synth, 4);
    rig.frames.setBin(8, 0.125f, NAN);
    rig.spectral.runSamples(rig.synth, 4);
    rig.frames.setBin(8, 0.125f, static_cast<float>(8 * binWidth));
    const std::vector<float> out = rig.spectral.runSamples(rig.synth, 8);
    const test::SinusoidFit fit = test::fitSinusoid(out, 1024, 1024, 8.0 / 512.0);
    EXPECT_NEAR(fit.amplitude, 0.5, 1e-4);
}

// A steady sine through FFT and iFFT with the same window. The first frame
// after silence is synthesised exactly as analysed, so the input reaches the
// output F samples later. Rectangular windows: a bin-centred sine returns as a
// steady cosine of 4 times its amplitude. Hanning windows: the overlap-added
// frames carry the window twice, so the sine returns under the envelope
// 2 A (w^2(n) + w^2(n + F / 2)), swinging from A (mid-hop) to 2 A (at each hop)
// at overlap 2; at overlap 4 the squared windows add up flat, to 1.5 A.
struct ChainedSynthesisRig {
    SpectralGraph spectral;
    ScriptedSource& source{spectral.graph.add<ScriptedSource>(1)};
    FFT& fft{spectral.graph.add<FFT>()};
    iFFT& synth{spectral.graph.add<iFFT>()};

    explicit ChainedSynthesisRig(int window, int overlap = 2) : spectral(256, 512, overlap) {
        spectral.graph.link(source, 0, fft, 0);
        spectral.graph.link(fft, FFT::FrequencyOutput, synth, iFFT::FrequencyInput);
        spectral.graph.link(fft, FFT::MagnitudeOutput, synth, iFFT::MagnitudeInput);
        test::setAndNotify(fft, FFT::WindowTypeParameter, static_cast<float>(window));
        test::setAndNotify(synth, iFFT::WindowTypeParameter, static_cast<float>(window));
    }
    /// Silence for 4096 samples, then a sine on the centre of bin 16.
    std::vector<float> run(double amplitude) {
        std::vector<float> input(4096, 0.0f);
        const std::vector<float> tone = test::sine(16 * binWidth, amplitude, 8192);
        input.insert(input.end(), tone.begin(), tone.end());
        source.play(0, input);
        return spectral.runSamples(synth, 40);
    }
};

TEST(iFFTChain, RectangularWindowsReturnABinCentredSineFourTimesLouderAfterOneFrame) {
    ChainedSynthesisRig rig(WindowRectangular);
    const std::vector<float> out = rig.run(0.25);
    const std::size_t onset = 4096 + 512;
    for (std::size_t i = 0; i < onset; ++i) ASSERT_LT(std::fabs(out[i]), 1e-6) << i;
    const test::SinusoidFit fit = test::fitSinusoid(out, onset, 4096, 16.0 / 512.0);
    EXPECT_NEAR(fit.amplitude, 1.0, 1e-3);
    EXPECT_LT(fit.worstError, 1e-3);
}

TEST(iFFTChain, HanningWindowsReturnTheSineUnderTheirRipple) {
    ChainedSynthesisRig rig(WindowHanning);
    const std::vector<float> out = rig.run(1.0);
    for (std::size_t hopStart = 4096 + 512; hopStart + 256 <= 8192; hopStart += 256) {
        float crest = 0.0f, trough = 0.0f;
        for (std::size_t i = hopStart - 16; i < hopStart + 16; ++i) crest = std::max(crest, std::fabs(out[i]));
        for (std::size_t i = hopStart + 112; i < hopStart + 144; ++i) trough = std::max(trough, std::fabs(out[i]));
        EXPECT_NEAR(crest, 2.0f, 0.03f) << hopStart;
        EXPECT_NEAR(trough, 1.0f, 0.1f) << hopStart;
    }
}

TEST(iFFTChain, HanningWindowsAtOverlapFourReturnTheSineFlat) {
    ChainedSynthesisRig rig(WindowHanning, 4);
    const std::vector<float> out = rig.run(0.5);
    const test::SinusoidFit fit = test::fitSinusoid(out, 4096 + 1024, 4096, 16.0 / 512.0);
    EXPECT_NEAR(fit.amplitude, 0.75, 5e-3);
    EXPECT_LT(fit.worstError, 2e-3);
}

}  // namespace
}  // namespace sarnox
