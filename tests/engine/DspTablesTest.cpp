// Tests of the shared DSP tables.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/DspTables.h"
#include "engine/StaticDSP.h"
#include "platform/Random.h"

namespace sarnox {
namespace {

// The tables are rebuilt at 44100 Hz with an FFT size of 512 before each fixture test, because
// several tests below rebuild them with other sizes.
class DspTablesTest : public testing::Test {
protected:
    void SetUp() override { StaticDSP::reinitializeForTests(44100, 256, 512, 2); }
};

TEST_F(DspTablesTest, NoteNamesAndFrequencies) {
    EXPECT_EQ(midiNoteNames[0], "C0");
    EXPECT_EQ(midiNoteNames[60], "C5");
    // In this naming note 60 is C5, so note 69 is A5 at 440 Hz and note 81 is an octave above at
    // 880 Hz.
    EXPECT_EQ(midiNoteNames[69], "A5");
    EXPECT_EQ(midiNoteNames[119], "B9");
    EXPECT_EQ(midiNoteNames[120], "C10");
    EXPECT_EQ(midiNoteNames[127], "G10");
    EXPECT_NEAR(midiNoteFrequencies[69], 440.0f, 1e-3f);
    // Note 0 is 440 * 2^(-69/12), about 8.1758 Hz.
    EXPECT_FLOAT_EQ(midiNoteFrequencies[0], 8.1757989f);
    EXPECT_NEAR(midiNoteFrequencies[81], 880.0f, 2e-3f);
}

TEST_F(DspTablesTest, NoteColoursRepeatPerPitchClass) {
    for (int n = 66; n <= 77; ++n) {
        RgbColour expected = wavelengthToRgb(frequencyToWavelength(midiNoteFrequencies[n]));
        EXPECT_EQ(midiNoteColours[n].r, expected.r) << n;
        EXPECT_EQ(midiNoteColours[n].g, expected.g) << n;
        EXPECT_EQ(midiNoteColours[n].b, expected.b) << n;
    }
    for (int n : {0, 11, 54, 65, 78, 127}) {
        // The double modulo also maps notes below 66 into 66..77: n = 0 gives (-66 % 12) = -6,
        // then +12 = 6, so note 72; n = 127 gives note 67.
        int same = 66 + ((n - 66) % 12 + 12) % 12;
        EXPECT_EQ(midiNoteColours[n].r, midiNoteColours[same].r) << n;
        EXPECT_EQ(midiNoteColours[n].g, midiNoteColours[same].g) << n;
        EXPECT_EQ(midiNoteColours[n].b, midiNoteColours[same].b) << n;
    }
}

TEST(WavelengthTest, ColoursOfWavelengths) {
    // 440 Hz maps to about 619.7 nm.
    EXPECT_NEAR(frequencyToWavelength(440.0), 619.7, 0.1);
    RgbColour violet = wavelengthToRgb(400.0);
    // The expected channels carry the same 0.8 exponent applied to each non-zero channel; at 400
    // nm green stays zero.
    EXPECT_FLOAT_EQ(violet.r, static_cast<float>(std::pow(2.0 / 3.0 * 0.65, 0.8)));
    EXPECT_EQ(violet.g, 0.0f);
    EXPECT_FLOAT_EQ(violet.b, static_cast<float>(std::pow(0.65, 0.8)));
    RgbColour red = wavelengthToRgb(700.0);
    EXPECT_FLOAT_EQ(red.r, static_cast<float>(std::pow(0.3 + 80 * 0.005384615384615384, 0.8)));
    EXPECT_EQ(red.g, 0.0f);
    EXPECT_EQ(red.b, 0.0f);
    // Wavelengths outside the coloured ranges, and the gap near 439.5, give black.
    for (double gap : {439.5, 800.0, 379.0}) {
        RgbColour black = wavelengthToRgb(gap);
        EXPECT_EQ(black.r + black.g + black.b, 0.0f) << gap;
    }
    RgbColour green = wavelengthToRgb(530.0);  // between the ranges' edges: plain table values
    EXPECT_FLOAT_EQ(green.r, static_cast<float>(std::pow(20 * 0.014285714285714285, 0.8)));
    EXPECT_EQ(green.g, 1.0f);
}

TEST_F(DspTablesTest, ControllerNames) {
    EXPECT_EQ(midiControllerNames[0], "Bank Select");
    // Controller 32 carries the same name as controller 0 in this table.
    EXPECT_EQ(midiControllerNames[32], "Bank Select");
    EXPECT_EQ(midiControllerNames[39], "Channel Volume");
    EXPECT_EQ(midiControllerNames[19], "General Purpose Controller #4");
    EXPECT_EQ(midiControllerNames[64], "Damper pedal on/off (Sustain)");
    EXPECT_EQ(midiControllerNames[74], "Sound Controller 5 (Brightness)");
    EXPECT_EQ(midiControllerNames[75], "Sound Controller 6");
    EXPECT_EQ(midiControllerNames[79], "Sound Controller 10");
    EXPECT_EQ(midiControllerNames[80], "General Purpose Controller #5");
    EXPECT_EQ(midiControllerNames[83], "General Purpose Controller #8");
    EXPECT_EQ(midiControllerNames[90], "Undefined");
    EXPECT_EQ(midiControllerNames[91], "Effects 1 Depth");
    EXPECT_EQ(midiControllerNames[95], "Effects 5 Depth");
    EXPECT_EQ(midiControllerNames[99], "Non-Registered Parameter Number");
    EXPECT_EQ(midiControllerNames[101], "Registered Parameter");
    EXPECT_EQ(midiControllerNames[119], "Undefined");
    EXPECT_EQ(midiControllerNames[127], "Poly mode on (incl mono=off +all notes off)");
    // No entry in the table is left empty.
    for (const std::string& name : midiControllerNames) EXPECT_FALSE(name.empty());
}

TEST_F(DspTablesTest, PanicEventsSendAllNotesOffThenAllSoundOffPerChannel) {
    for (int k = 0; k < 16; ++k) {
        // Two events per channel, all-notes-off (controller 123) then all-sound-off (controller
        // 120), with status 0xB0 + k addressing channel k.
        const MidiEvent& notesOff = midiPanicEvents[2 * k];
        const MidiEvent& soundOff = midiPanicEvents[2 * k + 1];
        EXPECT_EQ(notesOff.status, 0xB0 + k);
        EXPECT_EQ(notesOff.data1, 123);
        EXPECT_EQ(notesOff.sampleOffset, 0u);
        EXPECT_EQ(notesOff.position, 0u);
        EXPECT_EQ(soundOff.status, 0xB0 + k);
        EXPECT_EQ(soundOff.data1, 120);
        // The second event sits one step later in both offset and position, so it follows the
        // first within a channel.
        EXPECT_EQ(soundOff.sampleOffset, 1u);
        EXPECT_EQ(soundOff.position, 1u);
        EXPECT_EQ(soundOff.data2, 0);
        EXPECT_EQ(soundOff.detune, 0.0f);
    }
}

TEST_F(DspTablesTest, FftWindowsPeakInTheMiddleAndFollowTheFftSize) {
    const int n = 256;  // FFT size 512
    // Index 256 is the middle of a 512-point window, where every window kind reaches 1.
    for (int row = 0; row < windowKindCount; ++row) EXPECT_FLOAT_EQ(fftWindows[row][n], 1.0f) << row;
    EXPECT_EQ(fftWindows[WindowRectangular][0], 1.0f);
    EXPECT_EQ(fftWindows[WindowBartlett][0], 0.0f);
    EXPECT_FLOAT_EQ(fftWindows[WindowBartlett][n / 2], 0.5f);
    EXPECT_GT(fftWindows[WindowHanning][0], 0.0f);
    EXPECT_NEAR(fftWindows[WindowHamming][0], 0.08f, 1e-6f);
    EXPECT_NEAR(fftWindows[WindowBlackman][0], 0.0f, 1e-6f);
    // Entry 512 lies past the 512-point window and holds 0 in every row.
    for (int row = 0; row < windowKindCount; ++row) EXPECT_EQ(fftWindows[row][512], 0.0f) << row;

    // Reinitializing with FFT size 2048 rebuilds the windows, moving the peak to 1024.
    StaticDSP::reinitializeForTests(44100, 256, 2048, 2);
    EXPECT_FLOAT_EQ(fftWindows[WindowHanning][1024], 1.0f);
    EXPECT_GT(fftWindows[WindowHanning][1500], 0.0f);
    StaticDSP::reinitializeForTests(44100, 256, 256, 2);
    EXPECT_FLOAT_EQ(fftWindows[WindowHanning][128], 1.0f);
    // After shrinking to 256 points, entry 1500 that the 2048-point build filled reads 0 again, so
    // a rebuild clears past the new size.
    for (int row = 0; row < windowKindCount; ++row) EXPECT_EQ(fftWindows[row][1500], 0.0f) << row;
}

TEST_F(DspTablesTest, BasicWavetableShapes) {
    // The basic tables are filled on request, so this call comes before any read.
    ensureBasicWavetables();
    const float* sine = basicWavetables[WaveSine];
    EXPECT_EQ(sine[0], 0.0f);
    // The table has 65536 entries: a quarter in (16384) is the sine's peak and three quarters
    // (49152) its trough.
    EXPECT_NEAR(sine[16384], 1.0f, 1e-6f);
    EXPECT_NEAR(sine[49152], -1.0f, 1e-6f);
    const float* triangle = basicWavetables[WaveTriangle];
    EXPECT_EQ(triangle[0], 0.0f);
    // The triangle climbs by 1/16384 per entry, reaching 1 at the quarter point.
    EXPECT_EQ(triangle[1], 1.0f / 16384.0f);
    EXPECT_EQ(triangle[16384], 1.0f);
    EXPECT_EQ(triangle[32767], 1.0f / 16384.0f);
    EXPECT_EQ(triangle[32768], 0.0f);
    EXPECT_EQ(triangle[49152], -1.0f);
    EXPECT_EQ(basicWavetables[WaveSaw][0], 1.0f);
    EXPECT_NEAR(basicWavetables[WaveSaw][65535], -0.99997f, 1e-5f);
    EXPECT_EQ(basicWavetables[WaveSquare][32767], 1.0f);
    EXPECT_EQ(basicWavetables[WaveSquare][32768], -1.0f);
    EXPECT_EQ(basicWavetables[WaveRamp][0], 0.0f);
    EXPECT_NEAR(basicWavetables[WaveRamp][65535], 0.99998f, 1e-5f);
    // Steps per Hz are table length over sample rate and follow a reinit to 48000 Hz.
    EXPECT_FLOAT_EQ(basicWavetableStepsPerHz, 65536.0f / 44100.0f);
    EXPECT_FLOAT_EQ(smallWavetableStepsPerHz, 512.0f / 44100.0f);
    StaticDSP::reinitializeForTests(48000, 256, 512, 2);
    EXPECT_FLOAT_EQ(basicWavetableStepsPerHz, 65536.0f / 48000.0f);
}

TEST_F(DspTablesTest, SmallWavetableIncrementsWrapForInterpolation) {
    for (int wave : {WaveSine, WaveTriangle, WaveSaw, WaveSquare, WaveRamp}) {
        for (int k = 0; k < smallWavetableLength; ++k) {
            float value = smallWavetables[wave][k][0];
            float next = smallWavetables[wave][(k + 1) % smallWavetableLength][0];
            // Each small entry stores its value and the difference to the next, and the last entry
            // wraps to entry 0, so interpolation needs no wrap check.
            ASSERT_EQ(smallWavetables[wave][k][1], next - value) << wave << " " << k;
        }
    }
    EXPECT_EQ(smallWavetables[WaveTriangle][128][0], 1.0f);
    EXPECT_EQ(smallWavetables[WaveTriangle][384][0], -1.0f);
    EXPECT_EQ(smallWavetables[WaveSaw][0][0], 1.0f);
    EXPECT_EQ(smallWavetables[WaveSaw][511][1], 1.0f - smallWavetables[WaveSaw][511][0]);
    // Noise rows store zero differences, so interpolation holds each noise value flat.
    for (int k = 0; k < smallWavetableLength; ++k) EXPECT_EQ(smallWavetables[WaveNoise][k][1], 0.0f);
}

TEST(WavetableNoiseTest, NoiseRowsDrawFromTheProgramGeneratorSmallTableFirst) {
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    Random::seed(1);
    buildWavetables();
    // Reseeding to 1 replays the draws buildWavetables used: the small noise row takes the first
    // 512 draws, the basic row the following 65536.
    Random::seed(1);
    for (int k = 0; k < smallWavetableLength; ++k) {
        ASSERT_EQ(smallWavetables[WaveNoise][k][0], static_cast<float>(Random::next()) * noiseScale - 1.0f);
    }
    float minimum = 1.0f, maximum = -1.0f;
    double sum = 0.0;
    for (int k = 0; k < basicWavetableLength; ++k) {
        float value = basicWavetables[WaveNoise][k];
        ASSERT_EQ(value, static_cast<float>(Random::next()) * noiseScale - 1.0f);
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
        sum += value;
    }
    EXPECT_LT(minimum, -0.999f);
    EXPECT_GT(maximum, 0.999f);
    EXPECT_NEAR(sum / basicWavetableLength, 0.0, 0.02);
    // Leaves the generator seeded with 1 instead of wherever the replayed draws ended.
    Random::seed(1);
}

TEST(WavetableNoiseTest, BasicTablesFilledLaterHoldTheValuesDrawnUpFront) {
    // The generator moves past the basic noise row at once; the row is filled
    // with those values only when first asked for, after other draws.
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    Random::seed(7);
    prepareWavetables();
    // This draw comes after prepareWavetables but before the basic tables are filled.
    const int drawnBeforeFilling = Random::next();
    ensureBasicWavetables();
    ensureBasicWavetables();  // filled once
    EXPECT_NEAR(basicWavetables[WaveSine][16384], 1.0f, 1e-6f);

    Random::seed(7);
    // Skipping the small row's draws makes the next draws line up with the basic noise row.
    for (int k = 0; k < smallWavetableLength; ++k) Random::next();
    for (int k = 0; k < basicWavetableLength; ++k) {
        ASSERT_EQ(basicWavetables[WaveNoise][k], static_cast<float>(Random::next()) * noiseScale - 1.0f) << k;
    }
    // The draw taken before filling equals the one after all noise draws, so prepareWavetables
    // used every basic noise draw at once.
    EXPECT_EQ(Random::next(), drawnBeforeFilling);
    Random::seed(1);
}

}  // namespace
}  // namespace sarnox
