// Tests of the spectral cross-fader (equal-power magnitudes, linear frequencies) and the semitonizer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/DspTables.h"
#include "engine/Parameter.h"
#include "modules/fft/FftBinRig.h"
#include "modules/fft/FftCrossFader.h"
#include "modules/fft/FftSemitonizer.h"

namespace sarnox {
namespace {

using test::F;
using test::Frame;
using test::M;

TEST(SpectralCrossFader, IsNamedWithTwoInputsOfEachKind) {
    test::SpectralBinRig<SpectralCrossFader> rig;
    SpectralCrossFader& m = rig.module;
    EXPECT_EQ(m.getType(), "com.sarnox.SpectralCrossFader");
    EXPECT_EQ(m.getNamePrefix(), "Spectral CrossFader");
    EXPECT_EQ(m.getChannelCounts().frequencyIn, 2u);
    EXPECT_EQ(m.getChannelCounts().magnitudeIn, 2u);
    EXPECT_EQ(m.getChannelCounts().sampleIn, 0u);
    Parameter* fader = m.getParameter(SpectralCrossFader::FaderParameter);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->getName(), "Fader");
    // The default fader value comes back through the out-parameter of `getFloat`.
    float value = 0.0f;
    fader->getFloat(value);
    EXPECT_EQ(value, 0.5f);
}

// The magnitude is cos(t) * A + sin(t) * B with t = fader * pi / 2. At 0.5 that is 0.7071 * (0.6 +
// 0.2). The frequency is A + fader * (B - A); for example, at 0.25 it is 400 + 0.25 * 400 = 500.
// The first bin, bin 7 and the last bin are checked.
TEST(SpectralCrossFader, MagnitudesFadeWithEqualPowerAndFrequenciesLinearly) {
    test::SpectralBinRig<SpectralCrossFader> rig;
    test::fill(rig.a, F, Frame(rig.length(), 400.0f));
    test::fill(rig.b, F, Frame(rig.length(), 800.0f));
    test::fill(rig.a, M, Frame(rig.length(), 0.6f));
    test::fill(rig.b, M, Frame(rig.length(), 0.2f));
    const struct {
        float fader, magnitude, frequency;
    } cases[] = {
        {0.0f, 0.6f, 400.0f},
        {1.0f, 0.2f, 800.0f},
        {0.5f, 0.70710677f * 0.8f, 600.0f},
        {0.25f, static_cast<float>(std::cos(M_PI / 8) * 0.6 + std::sin(M_PI / 8) * 0.2), 500.0f},
        {1.7f, 0.2f, 800.0f},   // held to 1
        {-0.2f, 0.6f, 400.0f},  // held to 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fader);
        rig.set(SpectralCrossFader::FaderParameter, c.fader);
        const std::vector<Frame> magnitudes = rig.out(M);
        const std::vector<Frame> frequencies = rig.out(F);
        rig.spectral.endBlock();
        for (int k : {0, 7, rig.length() - 1}) {
            EXPECT_NEAR(magnitudes[0][k], c.magnitude, 1e-6f);
            EXPECT_NEAR(frequencies[0][k], c.frequency, 1e-3f);
        }
    }
}

// Each frequency moves to the nearest MIDI note in cents. 452 Hz is about 46.6 cents above 440 and
// stays on note 69. 453.1 Hz is about 50.8 cents above and goes to note 70. Values outside notes 0
// to 127 and non-positive values pass unchanged.
TEST(SpectralSemitonizer, FrequenciesMoveToTheNearestNoteAndMagnitudesPass) {
    test::SpectralBinRig<SpectralSemitonizer> rig;
    EXPECT_EQ(rig.module.getType(), "com.sarnox.SpectralSemitonizer");
    EXPECT_EQ(rig.module.getNamePrefix(), "Spectral Semitonizer");
    EXPECT_EQ(rig.module.getGuiKind(), GuiKind::None);
    EXPECT_TRUE(rig.module.getParameter(0) == nullptr);

    const struct {
        float in, out;
    } cases[] = {
        {445.0f, midiNoteFrequencies[69]},  // 440 Hz
        {452.0f, midiNoteFrequencies[69]},  // +47 cents still rounds down
        {453.1f, midiNoteFrequencies[70]},  // past the half semitone
        {8.1758f, midiNoteFrequencies[0]},  // the lowest note
        {12543.85f, midiNoteFrequencies[127]},
        {0.0f, 0.0f},  // an empty bin stays empty
        {-50.0f, -50.0f},
        {15000.0f, 15000.0f},  // above note 127: unchanged
        {2.0f, 2.0f},          // below note 0: unchanged
    };
    Frame frequencies(rig.length(), 0.0f), magnitudes(rig.length(), 0.0f);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        frequencies[i] = cases[i].in;
        // Each bin gets its own magnitude, so any reordering or change on the magnitude path would
        // show in the check below.
        magnitudes[i] = 0.1f * static_cast<float>(i + 1);
    }
    test::fill(rig.a, F, frequencies);
    test::fill(rig.a, M, magnitudes);
    const Frame outF = rig.out(F).at(0);
    const Frame outM = rig.out(M).at(0);
    // Anchors the table so that the expected notes above mean what their comments say.
    EXPECT_FLOAT_EQ(midiNoteFrequencies[69], 440.0f);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(outF[i], cases[i].out) << cases[i].in;
        EXPECT_EQ(outM[i], magnitudes[i]);
    }
}

}  // namespace
}  // namespace sarnox
