// Tests of the spectral shifters (rotation by a true modulo, clamped offset) and stretchers (lines between kept
// values, every bin written).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Parameter.h"
#include "modules/fft/FrequencyShifter.h"
#include "modules/fft/FrequencyStretcher.h"
#include "modules/fft/MagnitudeShifter.h"
#include "modules/fft/MagnitudeStretcher.h"
#include "modules/fft/FftBinRig.h"

namespace sarnox {
namespace {

using test::F;
using test::Frame;
using test::M;

TEST(SpectralShifter, BothKindsAreNamedWithTheirParameters) {
    test::SpectralGraph spectral(256, 512, 2);
    FrequencyShifter& f = spectral.graph.add<FrequencyShifter>();
    MagnitudeShifter& m = spectral.graph.add<MagnitudeShifter>();
    EXPECT_EQ(f.getType(), "com.sarnox.FrequencyShifter");
    EXPECT_EQ(f.getNamePrefix(), "Frequency Shifter");
    EXPECT_EQ(m.getType(), "com.sarnox.MagnitudeShifter");
    EXPECT_EQ(m.getNamePrefix(), "Magnitude Shifter");
    Parameter* h = m.getParameter(SpectralShifter::HorizontalShiftParameter);
    EXPECT_EQ(h->getName(), "Horizontal Shift");
    EXPECT_EQ(h->getUnit(), "x");
    EXPECT_EQ(h->getMin(), -1.0f);
    EXPECT_EQ(m.getParameter(SpectralShifter::VerticalShiftParameter)->getName(), "Vertical Shift");
}

/// Where input value k lands for a horizontal shift (input k holds k + 1, so 0 marks nothing).
std::vector<int> landing(float shift) {
    test::SpectralBinRig<MagnitudeShifter> rig;
    test::fill(rig.a, M, test::frameOf(rig.length(), [](int k) { return (k + 1) / 1000.0; }));
    rig.set(SpectralShifter::HorizontalShiftParameter, shift);
    const Frame out = rig.step(M);
    std::vector<int> at(static_cast<std::size_t>(rig.length()), -1);
    for (int j = 0; j < rig.length(); ++j) at[static_cast<std::size_t>(std::lround(out[j] * 1000.0f) - 1)] = j;
    return at;
}

TEST(SpectralShifter, RotatesAcrossTheFrameByATrueModulo) {
    // FFT 512: 258 values per frame.
    const struct {
        float shift;
        int value, landsAt;
    } cases[] = {
        {0.5f, 200, 71},    // 129 values: 200 + 129 - 258
        {0.5f, 0, 129},
        {-0.5f, 0, 129},    // -129 wraps to 129
        {-0.25f, 10, 204},  // -64.5 rounds to -64 (ties to even)
        {1.0f, 17, 17},     // 258 values: unchanged
        {-1.0f, 17, 17},
        {3.5f, 0, 129},     // beyond the range: still a rotation (903 mod 258)
        {-2.25f, 100, 36},  // -580.5 rounds to -580: 100 - 580 = 36 mod 258
        {0.0f, 257, 257},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shift << " " << c.value);
        const std::vector<int> at = landing(c.shift);
        EXPECT_EQ(at[static_cast<std::size_t>(c.value)], c.landsAt);
        for (int where : at) ASSERT_GE(where, 0);  // every value written once
    }
}

TEST(SpectralShifter, TheOffsetIsClampedToTheStreamsRange) {
    {
        test::SpectralBinRig<MagnitudeShifter> rig;
        test::fill(rig.a, M, {0.8f, 0.1f, NAN});
        rig.set(SpectralShifter::VerticalShiftParameter, 0.3f);
        const Frame up = rig.step(M);
        EXPECT_EQ(up[0], 1.0f);
        EXPECT_FLOAT_EQ(up[1], 0.4f);
        EXPECT_TRUE(std::isnan(up[2]));  // NaN passes
        rig.set(SpectralShifter::VerticalShiftParameter, -0.3f);
        EXPECT_EQ(rig.step(M)[1], 0.0f);
    }
    test::SpectralBinRig<FrequencyShifter> rig;
    test::fill(rig.a, F, test::frameOf(rig.length(), [](int k) { return 86.0 * k; }));
    rig.set(SpectralShifter::VerticalShiftParameter, 1.0f);
    EXPECT_EQ(rig.step(F), Frame(rig.length(), 22050.0f));
    rig.set(SpectralShifter::VerticalShiftParameter, 0.01f);
    EXPECT_FLOAT_EQ(rig.step(F)[3], 258.0f + 220.5f);
}

/// One frame through a stretcher.
template <typename Stretcher>
Frame stretched(ChannelType kind, float stretch, const Frame& in) {
    test::SpectralBinRig<Stretcher> rig;
    test::fill(rig.a, kind, Frame(rig.length(), -99.0f));  // what an earlier frame left
    rig.step(kind);
    test::fill(rig.a, kind, in);
    rig.set(SpectralStretcher::StretchParameter, stretch);
    return rig.step(kind);
}

TEST(SpectralStretcher, KeepsEveryKthValueAndDrawsLinesBetween) {
    const Frame in = test::frameOf(258, [](int k) { return (k % 7) * 10.0 + k * k * 0.01; });
    EXPECT_EQ(stretched<MagnitudeStretcher>(M, 1.0f, in), in);  // kept 258, k 1

    // 0.5: kept 129, k 2: even values kept, odd ones the mean of their neighbours, the last towards in[257].
    const Frame half = stretched<FrequencyStretcher>(F, 0.5f, in);
    for (int j = 0; j < 129; ++j) {
        EXPECT_EQ(half[2 * j], in[2 * j]);
        const float next = 2 * j + 2 < 258 ? in[2 * j + 2] : in[257];
        EXPECT_FLOAT_EQ(half[2 * j + 1], in[2 * j] + 0.5f * (next - in[2 * j])) << j;
    }

    // 0: one line from in[0] towards in[257].
    const Frame line = stretched<MagnitudeStretcher>(M, 0.0f, in);
    for (int j = 0; j < 258; ++j) EXPECT_NEAR(line[j], in[0] + j / 258.0 * (in[257] - in[0]), 1e-3) << j;
}

TEST(SpectralStretcher, WritesEveryValueWhenTheSpacingLeavesATail) {
    // 0.3: kept 77, k 3: segments cover 0 .. 230; 231 .. 257 follow the line from in[231] towards in[257].
    const Frame in = test::frameOf(258, [](int k) { return 1000.0 - 3.0 * k + (k % 2); });
    const Frame out = stretched<FrequencyStretcher>(F, 0.3f, in);
    for (int j = 0; j < 77; ++j) EXPECT_EQ(out[3 * j], in[3 * j]);
    EXPECT_FLOAT_EQ(out[230], in[228] + 2.0f * ((1.0f / 3.0f) * (in[231] - in[228])));
    for (int i = 0; i < 27; ++i)
        EXPECT_NEAR(out[231 + i], in[231] + i / 27.0 * (in[257] - in[231]), 1e-3) << 231 + i;
    for (float y : out) EXPECT_NE(y, -99.0f);
}

TEST(SpectralStretcher, AStretchOutsideItsRangeIsHeldToIt) {
    const Frame in = test::frameOf(258, [](int k) { return k * 2.0; });
    EXPECT_EQ(stretched<MagnitudeStretcher>(M, 1.8f, in), in);
    const Frame low = stretched<MagnitudeStretcher>(M, -3.0f, in);
    EXPECT_EQ(low, stretched<MagnitudeStretcher>(M, 0.0f, in));
    const Frame nan = stretched<MagnitudeStretcher>(M, NAN, in);
    for (float y : nan) EXPECT_TRUE(std::isfinite(y));
}

}  // namespace
}  // namespace sarnox
