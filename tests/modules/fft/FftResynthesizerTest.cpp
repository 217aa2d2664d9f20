// Tests of the spectral resynthesizer: increments, threshold, empty bins, wave rows, ring timing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/DspTables.h"
#include "engine/Parameter.h"
#include "modules/fft/FftResynthesizer.h"
#include "modules/fft/FftTestRig.h"

namespace sarnox {
namespace {

using test::FrameSource;
using test::SpectralGraph;

/// Scripted frames into a resynthesizer (FFT 512, overlap 2, block 256).
struct ResynthesisRig {
    SpectralGraph spectral;
    FrameSource& frames;
    SpectralResynthesizer& resynth;

    explicit ResynthesisRig(int block = 256, int fftSize = 512, int overlap = 2)
        : spectral(block, fftSize, overlap),
          frames(spectral.graph.add<FrameSource>()),
          resynth(spectral.graph.add<SpectralResynthesizer>()) {
        spectral.graph.link(frames, 0, resynth, SpectralResynthesizer::FrequencyInput);
        spectral.graph.link(frames, 1, resynth, SpectralResynthesizer::MagnitudeInput);
        // Silent bins with a frequency of their own, so that no bin repeats the one below.
        for (int k = 0; k <= StaticDSP::halfFftSize; ++k) frames.setBin(k, 0.0f, 1.0f);
    }
    /// Runs blocks until the first frame has been made (the first hop comes after block 0).
    std::vector<float> runFirstFrame() { return spectral.runSamples(resynth, 2); }
};

TEST(SpectralResynthesizer, IsNamedWithItsTwoChoices) {
    SpectralGraph spectral(256, 512, 2);
    SpectralResynthesizer& resynth = spectral.graph.add<SpectralResynthesizer>();
    EXPECT_EQ(resynth.getType(), "com.sarnox.SpectralResynthesizer");
    EXPECT_EQ(resynth.getNamePrefix(), "Spectral Resynthesizer");
    ASSERT_EQ(resynth.getInputChannels().size(), 2u);
    EXPECT_EQ(resynth.getInputChannels()[SpectralResynthesizer::FrequencyInput].type, ChannelType::Frequencies);
    EXPECT_EQ(resynth.getInputChannels()[SpectralResynthesizer::MagnitudeInput].type, ChannelType::Magnitudes);
    Parameter* wave = resynth.getParameter(SpectralResynthesizer::WaveTypeParameter);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getName(), "Wave Type");
    EXPECT_EQ(wave->getChoices(), (std::vector<std::string>{"Sine", "Triangular", "Saw", "Square", "Noise", "Ramp"}));
    EXPECT_EQ(resynth.getParameter(SpectralResynthesizer::WindowTypeParameter)->getName(), "Window Type");
    EXPECT_EQ(resynth.getWaveType(), WaveSine);
    EXPECT_EQ(resynth.getWindowType(), WindowHanning);
}

TEST(SpectralResynthesizer, ChoicesAreRoundedAndClampedToTheirTables) {
    SpectralGraph spectral(256, 512, 2);
    SpectralResynthesizer& resynth = spectral.graph.add<SpectralResynthesizer>();
    const struct {
        float value;
        int wave, window;
    } cases[] = {{2.4f, 2, 2}, {3.6f, 4, 4}, {9.0f, 5, 4}, {-1.0f, 0, 0}, {5.0f, 5, 4}};
    for (const auto& c : cases) {
        test::setAndNotify(resynth, SpectralResynthesizer::WaveTypeParameter, c.value);
        test::setAndNotify(resynth, SpectralResynthesizer::WindowTypeParameter, c.value);
        EXPECT_EQ(resynth.getWaveType(), c.wave) << c.value;
        EXPECT_EQ(resynth.getWindowType(), c.window) << c.value;
    }
}

// The increment is the nearest integer of 65536 / 44100 * frequency, modulo 65536.
TEST(SpectralResynthesizer, IncrementsRoundTheTableStepAndWrap) {
    SpectralGraph spectral(256, 512, 2);  // 44100 Hz
    const struct {
        float hz;
        unsigned increment;
    } cases[] = {{1000.0f, 1486}, {-1000.0f, 65536 - 1486}, {50000.0f, 74304 - 65536}, {0.0f, 0},
                 {44100.0f, 0},   {NAN, 0},                  {1e30f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(OscillatorBankKernel::incrementFor(c.hz, basicWavetableStepsPerHz), c.increment) << c.hz;
}

// One bin of magnitude 0.5 at 1000 Hz: the bank plays 0.5 * row[(j + 1) * 1486]
// of each wave row, and the next frame carries on from the phase after F samples.
TEST(SpectralResynthesizer, OneBinPlaysItsWaveRowFromItsPhase) {
    for (int wave = 0; wave < waveKindCount; ++wave) {
        SCOPED_TRACE(wave);
        ResynthesisRig rig;
        test::setAndNotify(rig.resynth, SpectralResynthesizer::WaveTypeParameter, static_cast<float>(wave));
        rig.frames.setBin(11, 0.5f, 1000.0f);
        rig.runFirstFrame();
        const OscillatorBankKernel& bank = rig.resynth.getBank();
        EXPECT_EQ(bank.increments[11], 1486);
        for (int j = 0; j < 512; ++j)
            ASSERT_EQ(bank.bank[j], 0.5f * basicWavetables[wave][((j + 1) * 1486) & 0xFFFF]) << j;
        EXPECT_EQ(bank.phases[11], (512 * 1486) & 0xFFFF);
        rig.spectral.runSamples(rig.resynth);
        EXPECT_EQ(bank.bank[0], 0.5f * basicWavetables[wave][(513 * 1486) & 0xFFFF]);
    }
}

// Magnitudes at or below 0.00004 are not played and keep their phase.
TEST(SpectralResynthesizer, MagnitudesAtTheThresholdAreSilent) {
    ResynthesisRig rig;
    rig.frames.setBin(11, 0.00004f, 1000.0f);
    rig.runFirstFrame();
    for (int j = 0; j < 512; ++j) ASSERT_EQ(rig.resynth.getBank().bank[j], 0.0f);
    EXPECT_EQ(rig.resynth.getBank().phases[11], 0);
    rig.frames.setBin(11, 0.0000401f, 1000.0f);
    rig.spectral.runSamples(rig.resynth);
    EXPECT_NE(rig.resynth.getBank().bank[0], 0.0f);
    EXPECT_EQ(rig.resynth.getBank().phases[11], (512 * 1486) & 0xFFFF);
}

// The top bin (F / 2) is not played.
TEST(SpectralResynthesizer, TheTopBinIsNotPlayed) {
    ResynthesisRig rig;
    rig.frames.setBin(256, 0.5f, 22050.0f);
    rig.frames.setBin(255, 0.0f, 1.0f);
    rig.runFirstFrame();
    for (int j = 0; j < 512; ++j) ASSERT_EQ(rig.resynth.getBank().bank[j], 0.0f);
}

// An empty bin (frequency 0, above bin 0) repeats the bin below it, so a frame
// with only bin 0 set plays bin 0's partial in every bin.
TEST(SpectralResynthesizer, EmptyBinsRepeatTheBinBelow) {
    ResynthesisRig rig;
    rig.frames.clear();
    rig.frames.setBin(0, 0.25f, 100.0f);
    rig.frames.setBin(7, 0.125f, 700.0f);
    rig.runFirstFrame();
    const OscillatorBankKernel& bank = rig.resynth.getBank();
    for (int k = 0; k <= 256; ++k) {
        EXPECT_EQ(bank.frequencies[k], k < 7 ? 100.0f : 700.0f) << k;
        EXPECT_EQ(bank.magnitudes[k], k < 7 ? 0.25f : 0.125f) << k;
    }
    EXPECT_EQ(bank.increments[3], OscillatorBankKernel::incrementFor(100.0f, basicWavetableStepsPerHz));
}

// The frame is windowed (no gain) into the ring; with the rectangular window
// and overlap 1 every hop is one frame of the bank as it is.
TEST(SpectralResynthesizer, TheRingPlaysTheWindowedFrames) {
    ResynthesisRig rig(256, 256, 1);  // a hop every block
    test::setAndNotify(rig.resynth, SpectralResynthesizer::WindowTypeParameter, WindowRectangular);
    rig.frames.setBin(5, 0.5f, 1000.0f);
    const std::vector<float> before = rig.spectral.runSamples(rig.resynth);  // no hop yet
    for (int frame = 0; frame < 3; ++frame) {
        const std::vector<float> out = rig.spectral.runSamples(rig.resynth);
        const std::vector<float>& bank = rig.resynth.getBank().bank;
        for (int j = 0; j < 256; ++j) ASSERT_EQ(out[j], bank[j]) << frame << " " << j;
    }
    for (float y : before) ASSERT_EQ(y, 0.0f);
}

// Several frames per block read around the ring without leaving it.
TEST(SpectralResynthesizer, SeveralFramesPerBlockReadAroundTheRing) {
    ResynthesisRig rig(256, 512, 8);
    ASSERT_EQ(StaticDSP::framesPerBlock, 4);
    rig.frames.setBin(11, 0.5f, 1000.0f);
    const std::vector<float> out = rig.spectral.runSamples(rig.resynth, 16);
    float peak = 0.0f;
    for (float y : out) {
        ASSERT_TRUE(std::isfinite(y));
        peak = std::max(peak, std::fabs(y));
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(rig.resynth.getRing().readPosition, 512);
}

}  // namespace
}  // namespace sarnox
