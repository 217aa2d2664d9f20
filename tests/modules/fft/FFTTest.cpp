// Tests of the FFT analysis module: bin magnitudes and frequencies per window, frame timing, parameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/DspTables.h"
#include "engine/Parameter.h"
#include "modules/fft/FFT.h"
#include "modules/fft/FftTestRig.h"

namespace sarnox {
namespace {

using test::ScriptedSource;
using test::SpectralGraph;

/// A source playing a signal into an FFT module.
struct AnalysisRig {
    SpectralGraph spectral;
    ScriptedSource& source;
    FFT& fft;

    AnalysisRig(int block, int fftSize, int overlap, int window)
        : spectral(block, fftSize, overlap),
          source(spectral.graph.add<ScriptedSource>(1)),
          fft(spectral.graph.add<FFT>()) {
        spectral.graph.link(source, 0, fft, 0);
        test::setAndNotify(fft, FFT::WindowTypeParameter, static_cast<float>(window));
    }
    /// Runs one block; answers its magnitude and frequency frames.
    void run(std::vector<std::vector<float>>& magnitudes, std::vector<std::vector<float>>& frequencies) {
        magnitudes = spectral.pullFrames(fft, FFT::MagnitudeOutput, true);
        frequencies = spectral.pullFrames(fft, FFT::FrequencyOutput, false);
        spectral.endBlock();
    }
    /// Runs a number of blocks and answers the last frame of the last one.
    void runBlocks(int blocks, std::vector<float>& magnitudes, std::vector<float>& frequencies) {
        std::vector<std::vector<float>> m, f;
        for (int b = 0; b < blocks; ++b) run(m, f);
        magnitudes = m.back();
        frequencies = f.back();
    }
};

TEST(FFT, IsNamedAndOffersTheWindows) {
    SpectralGraph spectral(256, 512, 2);
    FFT& fft = spectral.graph.add<FFT>();
    EXPECT_EQ(fft.getType(), "com.sarnox.FFT");
    EXPECT_EQ(fft.getNamePrefix(), "FFT");
    EXPECT_EQ(fft.getGuiKind(), GuiKind::Generic);
    ASSERT_EQ(fft.getInputChannels().size(), 1u);
    ASSERT_EQ(fft.getOutputChannels().size(), 2u);
    EXPECT_EQ(fft.getOutputChannels()[FFT::FrequencyOutput].type, ChannelType::Frequencies);
    EXPECT_EQ(fft.getOutputChannels()[FFT::MagnitudeOutput].type, ChannelType::Magnitudes);
    Parameter* window = fft.getParameter(FFT::WindowTypeParameter);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Window Type");
    EXPECT_EQ(window->getChoices(),
              (std::vector<std::string>{"Rectangular", "Bartlett", "Hamming", "Hanning", "Blackman"}));
    EXPECT_EQ(fft.getWindowType(), WindowHanning);
}

TEST(FFT, WindowTypeIsRoundedAndClampedToTheWindowRows) {
    SpectralGraph spectral(256, 512, 2);
    FFT& fft = spectral.graph.add<FFT>();
    const struct {
        float value;
        int row;
    } cases[] = {{4.0f, 4}, {3.6f, 4}, {2.5f, 2}, {0.0f, 0}, {9.0f, 4}, {-3.0f, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        test::setAndNotify(fft, FFT::WindowTypeParameter, c.value);
        EXPECT_EQ(fft.getWindowType(), c.row) << c.value;
    }
}

// A full-scale sine on the centre of bin 16 reads the window's coherent gain and
// the sine's frequency in that bin, which is the loudest.
TEST(FFT, BinCentredSineGivesTheWindowGainAndItsFrequency) {
    const double binWidth = 44100.0 / 512.0;
    const struct {
        int window;
        double gain;
    } cases[] = {{WindowRectangular, 1.0}, {WindowBartlett, 0.5}, {WindowHamming, 0.54},
                 {WindowHanning, 0.5},     {WindowBlackman, 0.42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        AnalysisRig rig(256, 512, 2, c.window);
        rig.source.play(0, test::sine(16 * binWidth, 1.0, 256 * 20));
        std::vector<float> magnitudes, frequencies;
        rig.runBlocks(8, magnitudes, frequencies);
        EXPECT_NEAR(magnitudes[16], c.gain, 0.005);
        EXPECT_NEAR(frequencies[16], 16 * binWidth, 0.05);
        EXPECT_EQ(std::max_element(magnitudes.begin(), magnitudes.end()) - magnitudes.begin(), 16);
        if (c.window == WindowRectangular)
            for (int k = 0; k <= 256; ++k)
                if (k != 16) EXPECT_LT(magnitudes[k], 1e-4f) << "bin " << k;
        EXPECT_EQ(magnitudes[257], 0.0f);  // the float after the last bin
        EXPECT_EQ(frequencies[257], 0.0f);
    }
}

// 1000 Hz falls between bins 11 and 12 (86.13 Hz apart): both are the loudest
// and both read about 1000 Hz, whatever the window.
TEST(FFT, OffBinSineIsFoundInTheTwoNearestBins) {
    for (int window = 0; window < windowKindCount; ++window) {
        SCOPED_TRACE(window);
        AnalysisRig rig(256, 512, 2, window);
        rig.source.play(0, test::sine(1000.0, 1.0, 256 * 20));
        std::vector<float> magnitudes, frequencies;
        rig.runBlocks(8, magnitudes, frequencies);
        std::vector<int> order(257);
        for (int k = 0; k <= 256; ++k) order[k] = k;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return magnitudes[a] > magnitudes[b]; });
        EXPECT_EQ(std::min(order[0], order[1]), 11);
        EXPECT_EQ(std::max(order[0], order[1]), 12);
        EXPECT_NEAR(frequencies[11], 1000.0, 3.0);
        EXPECT_NEAR(frequencies[12], 1000.0, 3.0);
    }
}

TEST(FFT, SilenceGivesZeroMagnitudes) {
    AnalysisRig rig(256, 512, 2, WindowHanning);
    std::vector<float> magnitudes, frequencies;
    rig.runBlocks(5, magnitudes, frequencies);
    for (float m : magnitudes) EXPECT_EQ(m, 0.0f);
}

// A constant 1 through the rectangular window: bin 0 reads 2 * (samples of
// the input in the FIFO) / F, which numbers each frame. The frames arrive as
// the hop clock and the FIFO make them, for hops shorter and longer than a block.
TEST(FFT, FramesArriveOncePerHop) {
    const struct {
        int fftSize, overlap, block;
    } cases[] = {{512, 2, 256}, {2048, 2, 256}, {512, 8, 256}, {256, 1, 32}, {1024, 4, 64}, {256, 8, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fftSize << "/" << c.overlap << "/" << c.block);
        AnalysisRig rig(c.block, c.fftSize, c.overlap, WindowRectangular);
        rig.source.hold(0, 1.0f);
        const int hop = c.fftSize / c.overlap;
        const int hopTicks = std::max(1, hop / c.block);
        const int framesPerBlock = std::max(1, c.block * c.overlap / c.fftSize);
        ASSERT_EQ(StaticDSP::framesPerBlock, framesPerBlock);
        for (int b = 0; b < 12 * hopTicks; ++b) {
            std::vector<std::vector<float>> m, f;
            rig.run(m, f);
            for (int slot = 0; slot < framesPerBlock; ++slot) {
                // The number of the frame in this slot (0: none yet).
                int frame = 0;
                if (hop <= c.block) frame = b >= 1 ? (b - 1) * framesPerBlock + slot + 1 : 0;
                else frame = std::max(0, (b + 1) / hopTicks - 1);
                const double expected = 2.0 * std::min(c.fftSize, frame * hop) / c.fftSize;
                ASSERT_NEAR(m[slot][0], expected, 1e-5) << "block " << b << " slot " << slot;
            }
        }
    }
}

// Nothing is due before the first hop: the FIFO does not move, the frames are zero.
TEST(FFT, OutputsAreZeroFramesUntilTheFirstHop) {
    AnalysisRig rig(64, 1024, 2, WindowRectangular);  // a hop every 8 blocks
    rig.source.hold(0, 1.0f);
    for (int b = 0; b < 15; ++b) {
        std::vector<std::vector<float>> m, f;
        rig.run(m, f);
        EXPECT_EQ(m[0][0], 0.0f) << b;
        EXPECT_EQ(f[0][3], 0.0f) << b;
    }
    EXPECT_TRUE(rig.fft.isFrameDue());  // the FIFO fills from block 8, the frame completes in block 15
    std::vector<std::vector<float>> m, f;
    rig.run(m, f);
    EXPECT_NEAR(m[0][0], 1.0, 1e-6);
}

}  // namespace
}  // namespace sarnox
