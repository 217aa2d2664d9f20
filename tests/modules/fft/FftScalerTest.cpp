// Tests of the frequency inversion, the pitch scaler and the magnitude scaler on hand-made frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Parameter.h"
#include "modules/fft/FrequencyInversion.h"
#include "modules/fft/FrequencyScaler.h"
#include "modules/fft/MagnitudeScaler.h"
#include "modules/fft/FftBinRig.h"

namespace sarnox {
namespace {

using test::F;
using test::Frame;
using test::M;

// Each output is the largest input so far in the block minus the value, and that maximum already
// covers the whole current frame. Frame 0 {0, 100, 50, 0} peaks at 100 and gives 100, 0, 50, 100.
// Frame 1 {60, 20} gives 40 and 80 against that same 100.
TEST(FrequencyInversion, MirrorsEachValueAgainstTheLargestSoFarInTheBlock) {
    test::SpectralBinRig<FrequencyInversion> rig(256, 512, 4);  // two frames per block
    EXPECT_EQ(rig.module.getType(), "com.sarnox.FrequencyInversion");
    EXPECT_EQ(rig.module.getNamePrefix(), "Frequency Inversion");
    EXPECT_EQ(rig.module.getGuiKind(), GuiKind::None);
    test::fillFrame(rig.a, F, 0, {0.0f, 100.0f, 50.0f});
    test::fillFrame(rig.a, F, 1, {60.0f, 20.0f});
    const std::vector<Frame> out = rig.out(F);
    EXPECT_EQ(out[0][0], 100.0f);
    EXPECT_EQ(out[0][1], 0.0f);
    EXPECT_EQ(out[0][2], 50.0f);
    EXPECT_EQ(out[0][3], 100.0f);
    EXPECT_EQ(out[1][0], 40.0f);  // the first frame's maximum still counts
    EXPECT_EQ(out[1][1], 80.0f);
    // Ending the block clears the running maximum. Frame 0 now holds {60, 20}, so its peak is 60
    // and bin 1 becomes 60 - 20.
    rig.spectral.endBlock();

    test::fillFrame(rig.a, F, 0, {60.0f, 20.0f});
    EXPECT_EQ(rig.out(F)[0][1], 40.0f);  // a new block starts again from 0
}

// Pins the type string, which differs from the class name, along with the channel kinds at their
// indices and the default scale of 1.
TEST(FrequencyScaler, IsThePitchScalerWithBothStreams) {
    test::SpectralBinRig<FrequencyScaler> rig;
    FrequencyScaler& m = rig.module;
    EXPECT_EQ(m.getType(), "com.sarnox.PitchScaler");
    EXPECT_EQ(m.getNamePrefix(), "Pitch Scaler");
    EXPECT_EQ(m.getInputChannels()[FrequencyScaler::FrequencyInput].type, ChannelType::Frequencies);
    EXPECT_EQ(m.getInputChannels()[FrequencyScaler::MagnitudeInput].type, ChannelType::Magnitudes);
    EXPECT_EQ(m.getOutputChannels()[FrequencyScaler::MagnitudeOutput].type, ChannelType::Magnitudes);
    Parameter* scale = m.getParameter(FrequencyScaler::ScaleParameter);
    EXPECT_EQ(scale->getName(), "Scale");
    EXPECT_EQ(scale->getUnit(), "x");
    EXPECT_EQ(m.getScale(), 1.0f);
}

/// The pitch scaler's two outputs for one block, frame 0.
struct Scaled {
    Frame frequencies, magnitudes;
};
// Sets the scale, pulls frame 0 of both outputs within one block, then ends that block so the next
// pull starts a fresh one.
Scaled scaleOnce(test::SpectralBinRig<FrequencyScaler>& rig, float scale) {
    rig.set(FrequencyScaler::ScaleParameter, scale);
    Scaled out{rig.out(F).at(0), rig.out(M).at(0)};
    rig.spectral.endBlock();
    return out;
}

TEST(FrequencyScaler, AScaleAboveOneMovesBinsUpAndFillsTheGapsFromBelow) {
    test::SpectralBinRig<FrequencyScaler> rig;
    Frame frequencies(rig.length(), 0.0f), magnitudes(rig.length(), 0.0f);
    frequencies[5] = 430.0f;
    magnitudes[5] = 0.5f;
    // Bin 6 has a frequency but zero magnitude, so its doubled 1040 Hz never reaches the output;
    // the bins that map to it take bin 5's values instead.
    frequencies[6] = 520.0f;  // no magnitude: not a source
    frequencies[7] = 602.0f;
    magnitudes[7] = 0.3f;
    test::fill(rig.a, F, frequencies);
    test::fill(rig.a, M, magnitudes);
    // Bins 0 to 9 stay empty because bin 9 maps to the silent bin 4 and no source lies below it.
    // From bin 15 on, every bin maps to a silent bin, so the last source (602 Hz doubled to 1204)
    // fills them up to bin 200 and beyond.
    const Scaled out = scaleOnce(rig, 2.0f);
    // Bin j takes bin round(j / 2), ties to even: 10 <- 5, 11 <- 6, 12 <- 6, 13 <- 6, 14 <- 7, 15 <- 8.
    const struct {
        int bin;
        float frequency, magnitude;
    } expected[] = {{9, 0.0f, 0.0f},    {10, 860.0f, 0.5f},  {11, 860.0f, 0.5f},  {12, 860.0f, 0.5f},
                    {13, 860.0f, 0.5f}, {14, 1204.0f, 0.3f}, {15, 1204.0f, 0.3f}, {200, 1204.0f, 0.3f}};
    for (const auto& e : expected) {
        EXPECT_EQ(out.frequencies[e.bin], e.frequency) << e.bin;
        EXPECT_EQ(out.magnitudes[e.bin], e.magnitude) << e.bin;
    }
}

TEST(FrequencyScaler, AScaleBelowOneLeavesTheTopBinsEmpty) {
    test::SpectralBinRig<FrequencyScaler> rig;
    // Every input bin has a nonzero frequency, 86 k + 1, so a zero in the output can only mean the
    // bin was left empty.
    const Frame frequencies = test::frameOf(rig.length(), [](int k) { return 86.0 * k + 1.0; });
    test::fill(rig.a, F, frequencies);
    test::fill(rig.a, M, Frame(rig.length(), 0.25f));
    const Scaled out = scaleOnce(rig, 0.5f);
    // Output bin j reads input bin 2 j with its frequency halved and its magnitude kept; bin 10
    // reads bin 20, so 1721 Hz becomes 860.5. Bins whose 2 j falls at or past the frame length
    // have no source and stay zero rather than being filled from below.
    for (int j = 0; j < rig.length(); ++j) {
        if (2 * j < rig.length()) {
            EXPECT_EQ(out.frequencies[j], frequencies[2 * j] * 0.5f) << j;
            EXPECT_EQ(out.magnitudes[j], 0.25f) << j;
        } else {
            EXPECT_EQ(out.frequencies[j], 0.0f) << j;
            EXPECT_EQ(out.magnitudes[j], 0.0f) << j;
        }
    }
}

TEST(FrequencyScaler, ScaleZeroOrTinyKeepsOnlyBinZero) {
    // A zero scale, a negative one and a vanishingly small one all keep only bin 0. Its magnitude
    // stays 0.5 and its frequency becomes 300 times the scale: 0, -300 or 3e-28.
    for (float scale : {0.0f, -1.0f, 1e-30f}) {
        test::SpectralBinRig<FrequencyScaler> rig;
        test::fill(rig.a, F, Frame(rig.length(), 300.0f));
        test::fill(rig.a, M, Frame(rig.length(), 0.5f));
        const Scaled out = scaleOnce(rig, scale);
        EXPECT_EQ(out.magnitudes[0], 0.5f) << scale;
        EXPECT_EQ(out.frequencies[0], 300.0f * (scale > 0.0f ? scale : (scale < 0.0f ? scale : 0.0f)));
        for (int j = 1; j < rig.length(); ++j) {
            ASSERT_EQ(out.frequencies[j], 0.0f) << scale << " bin " << j;
            ASSERT_EQ(out.magnitudes[j], 0.0f) << scale << " bin " << j;
        }
    }
}

TEST(MagnitudeScaler, MultipliesEveryMagnitude) {
    test::SpectralBinRig<MagnitudeScaler> rig;
    EXPECT_EQ(rig.module.getType(), "com.sarnox.MagnitudeScaler");
    EXPECT_EQ(rig.module.getNamePrefix(), "Magnitude Scaler");
    EXPECT_EQ(rig.module.getParameter(MagnitudeScaler::ScaleParameter)->getName(), "Scale");
    const Frame in = test::frameOf(rig.length(), [](int k) { return 0.001 * k; });
    test::fill(rig.a, M, in);
    // At the default scale of 1 the frame passes through exactly. A scale of 1.5 then multiplies
    // every value (bin 10 goes from 0.01 to 0.015), and 0 silences the frame.
    EXPECT_EQ(rig.step(M), in);
    rig.set(MagnitudeScaler::ScaleParameter, 1.5f);
    const Frame louder = rig.step(M);
    for (int k = 0; k < rig.length(); ++k) EXPECT_EQ(louder[k], in[k] * 1.5f);
    rig.set(MagnitudeScaler::ScaleParameter, 0.0f);
    EXPECT_EQ(rig.step(M), Frame(rig.length(), 0.0f));
}

}  // namespace
}  // namespace sarnox
