// Tests of the gain ramp, the pan law, the mixer kernel and the value list kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "modules/DspConstants.h"
#include "modules/GainRampKernel.h"
#include "modules/MixerKernel.h"
#include "modules/TestSignals.h"
#include "modules/ValueListKernel.h"

namespace sarnox {
namespace {

using test::nan;

// Each kernel test runs one 256-sample block; inverseBlock is the 1/256 step factor that
// beginBlock takes.
constexpr int kernelBlock = 256;
constexpr float inverseBlock = 1.0f / kernelBlock;

// A new ramp starts at 0, so sample i of the first block is i/256 and the block ends at 255/256.
// endBlock then puts the ramp onto 1, and the second block holds 1 throughout.
TEST(GainRampKernel, RampsToTheTargetOverOneBlockThenHolds) {
    GainRampKernel ramp;
    std::vector<float> ones(kernelBlock, 1.0f), left(kernelBlock), right(kernelBlock);
    ramp.beginBlock(1.0f, inverseBlock);
    ramp.processStereo(ones.data(), ones.data(), left.data(), right.data(), kernelBlock);
    ramp.endBlock(1.0f);
    for (int i = 0; i < kernelBlock; ++i) {
        // The check is exact equality; i/256 is exact in float, so each sample must equal it with
        // no accumulated rounding.
        EXPECT_EQ(left[i], static_cast<float>(i) / kernelBlock) << i;
        EXPECT_EQ(right[i], static_cast<float>(i) / kernelBlock) << i;
    }
    ramp.beginBlock(1.0f, inverseBlock);
    ramp.processStereo(ones.data(), ones.data(), left.data(), right.data(), kernelBlock);
    ramp.endBlock(1.0f);
    for (int i = 0; i < kernelBlock; ++i) EXPECT_EQ(left[i], 1.0f) << i;
}

TEST(GainRampKernel, EndsEachBlockExactlyOnItsTarget) {
    GainRampKernel ramp;
    std::vector<float> in(kernelBlock, 1.0f), out0(kernelBlock), out1(kernelBlock);
    // The checks below are exact, so endBlock must leave current equal to the target itself, not
    // to a running sum of 256 increments.
    const float target = 0.68129206f;
    ramp.beginBlock(target, inverseBlock);
    ramp.processStereo(in.data(), in.data(), out0.data(), out1.data(), kernelBlock);
    ramp.endBlock(target);
    EXPECT_EQ(ramp.current, target);
    ramp.beginBlock(target, inverseBlock);
    // When the target equals current, the increment is 0, so a held gain does not drift from block
    // to block.
    EXPECT_EQ(ramp.increment, 0.0f);
}

// A NaN target leaves current at 0. An infinite target gives a zero increment from 0, so it also
// counts as 0. A finite target of 0.5 afterwards ramps and lands as usual, with every output
// sample finite.
TEST(GainRampKernel, NonFiniteTargetsCountAsSilenceAndTheRampRecovers) {
    GainRampKernel ramp;
    std::vector<float> in(kernelBlock, 1.0f), out0(kernelBlock), out1(kernelBlock);
    ramp.beginBlock(nan, inverseBlock);
    ramp.processStereo(in.data(), in.data(), out0.data(), out1.data(), kernelBlock);
    ramp.endBlock(nan);
    EXPECT_EQ(ramp.current, 0.0f);
    ramp.beginBlock(std::numeric_limits<float>::infinity(), inverseBlock);
    EXPECT_EQ(ramp.increment, 0.0f);
    ramp.beginBlock(0.5f, inverseBlock);
    ramp.processStereo(in.data(), in.data(), out0.data(), out1.data(), kernelBlock);
    ramp.endBlock(0.5f);
    EXPECT_EQ(ramp.current, 0.5f);
    for (float y : out0) EXPECT_TRUE(std::isfinite(y));
}

TEST(PanLaw, ConstantPowerAtTheEndsAndTheCentre) {
    // Only the quarterPi and halfPi angle constants are used from this value.
    const DspConstants c = DspConstants::forSampleRate(44100);
    // Angle 0 gives hard left, π/4 the centre and π/2 hard right; the left gain follows the cosine
    // and the right the sine.
    const PanLaw left = PanLaw::forAngle(0.0f), centre = PanLaw::forAngle(c.quarterPi), right = PanLaw::forAngle(c.halfPi);
    EXPECT_EQ(left.left, 1.0f);
    EXPECT_EQ(left.right, 0.0f);
    EXPECT_FLOAT_EQ(centre.left, 0.70710677f);
    EXPECT_FLOAT_EQ(centre.right, 0.70710677f);
    EXPECT_NEAR(right.left, 0.0f, 5e-8);  // the cosine of the float π/2
    EXPECT_EQ(right.right, 1.0f);
    for (float angle : {0.1f, 0.7f, 1.3f}) {
        const PanLaw law = PanLaw::forAngle(angle);
        // Constant power: left² + right² stays within 2e-7 of 1 at angles between the ends.
        EXPECT_NEAR(law.left * law.left + law.right * law.right, 1.0, 2e-7) << angle;
    }
}

// --- Mixer ----------------------------------------------------------------------------------------------------

struct MixerRun {
    // The kernel keeps its ramp state between calls, so successive run calls on one MixerRun
    // continue the same fades.
    MixerKernel kernel;
    MixerKernel::Settings settings;
    std::vector<std::vector<float>> inputs;
    std::vector<float> left, right;

    // Each channel reads its own power of two, so a settled left sum shows exactly which channels
    // are heard; for example, channels 0 and 2 alone give 1 + 4 = 5.
    MixerRun() : inputs(MixerKernel::channelCount, std::vector<float>(kernelBlock, 0.0f)), left(kernelBlock), right(kernelBlock) {
        for (int c = 0; c < MixerKernel::channelCount; ++c) {
            settings.volume[c] = 1.0f;
            settings.panLeft[c] = 1.0f;  // every channel hard left unless a test says otherwise
            settings.panRight[c] = 0.0f;
            std::fill(inputs[c].begin(), inputs[c].end(), static_cast<float>(1 << c));  // channel c reads 2^c
        }
        settings.masterVolume = 1.0f;
    }
    void run() {
        const float* in[MixerKernel::channelCount];
        for (int c = 0; c < MixerKernel::channelCount; ++c) in[c] = inputs[c].data();
        // beginBlock sets the ramps toward the current settings and must come before process for
        // every block.
        kernel.beginBlock(settings, inverseBlock);
        kernel.process(in, settings, left.data(), right.data(), kernelBlock);
    }
    /// Runs two blocks so the ramps have settled, then answers the last left sample.
    float settledLeft() {
        // The first run ramps from the previous gains. The second starts on the targets, so its
        // last sample is the settled value.
        run();
        run();
        return left.back();
    }
};

TEST(MixerKernel, OnlyTheLowestSoloedChannelIsHeard) {
    MixerRun mixer;
    // With solos on indices 2 and 4, only index 2, which reads 4, is heard.
    mixer.settings.solo[2] = true;  // channel 3
    mixer.settings.solo[4] = true;  // channel 5
    EXPECT_EQ(mixer.settledLeft(), 4.0f);
    mixer.settings.solo[2] = false;
    mixer.run();  // the next block cross-fades from channel 3 to channel 5
    // At sample 128 the ramps are halfway, so the outgoing 4 and the incoming 16 are each weighted
    // 0.5, giving 10.
    EXPECT_EQ(mixer.left[128], 4.0f * 0.5f + 16.0f * 0.5f);
    EXPECT_EQ(mixer.settledLeft(), 16.0f);
}

TEST(MixerKernel, MuteSilencesUnlessTheChannelIsTheLowestSoloed) {
    MixerRun mixer;
    mixer.settings.mute[0] = true;
    mixer.settings.mute[7] = true;
    // The sum of all eight channels is 255; removing channel 0 (1) and channel 7 (128) leaves 126.
    EXPECT_EQ(mixer.settledLeft(), 255.0f - 1.0f - 128.0f);
    mixer.settings.solo[7] = true;  // muted and soloed: heard alone
    EXPECT_EQ(mixer.settledLeft(), 128.0f);
    mixer.settings.solo[1] = true;  // a lower solo wins
    // Once index 1 is soloed, it is the lowest solo, so channel 7 drops out even though its solo
    // is still on.
    EXPECT_EQ(mixer.settledLeft(), 2.0f);
}

TEST(MixerKernel, VolumeChangeIsALinearRampAcrossOneBlock) {
    MixerRun mixer;
    for (int c = 0; c < MixerKernel::channelCount; ++c) mixer.settings.volume[c] = 0.0f;
    // The master ramps from 0 to 1 in this first block, so in the next block only channel 0's
    // volume ramp shows.
    mixer.run();  // fade from nothing to nothing
    mixer.settings.volume[0] = 1.0f;
    mixer.run();
    // Sample i is i/256 times input 1 times master 1.
    for (int i = 0; i < kernelBlock; ++i) EXPECT_EQ(mixer.left[i], static_cast<float>(i) / kernelBlock) << i;
}

TEST(MixerKernel, ANewMixerFadesInOverItsFirstBlock) {
    MixerRun mixer;
    for (int c = 1; c < MixerKernel::channelCount; ++c) mixer.settings.volume[c] = 0.0f;
    // The channel ramp and the master ramp both rise from 0 in this block, so they multiply; for
    // example, sample 128 gets 0.5 × 0.5 = 0.25.
    mixer.run();
    // Channel and master both ramp from 0: sample i has (i/256)^2.
    for (int i = 0; i < kernelBlock; i += 37) {
        const float g = static_cast<float>(i) / kernelBlock;
        EXPECT_EQ(mixer.left[i], g * g) << i;
    }
    mixer.run();
    // In the second block both ramps sit at 1, so the first sample is already 1.
    EXPECT_EQ(mixer.left[0], 1.0f);
}

TEST(MixerKernel, PanSendsCosineLeftAndSineRight) {
    MixerRun mixer;
    for (int c = 1; c < MixerKernel::channelCount; ++c) mixer.settings.volume[c] = 0.0f;
    const PanLaw centre = PanLaw::forAngle(DspConstants::forSampleRate(44100).quarterPi);
    mixer.settings.panLeft[0] = centre.left;
    mixer.settings.panRight[0] = centre.right;
    mixer.settings.masterVolume = 0.5f;
    mixer.run();
    mixer.run();
    // The settled left sample is master 0.5 × the centre left gain × input 1; the right side uses
    // the centre right gain.
    EXPECT_FLOAT_EQ(mixer.left.back(), 0.5f * centre.left);
    EXPECT_FLOAT_EQ(mixer.right.back(), 0.5f * centre.right);
}

TEST(MixerKernel, NonFiniteVolumesCountAsSilence) {
    MixerRun mixer;
    mixer.settings.volume[0] = nan;
    mixer.settings.masterVolume = 1.0f;
    // A NaN volume silences only channel 0, leaving 255 - 1 = 254. A NaN master then silences
    // everything. Once both are finite again, all 255 return.
    EXPECT_EQ(mixer.settledLeft(), 254.0f);
    mixer.settings.masterVolume = nan;
    EXPECT_EQ(mixer.settledLeft(), 0.0f);
    mixer.settings.masterVolume = 1.0f;
    mixer.settings.volume[0] = 1.0f;
    EXPECT_EQ(mixer.settledLeft(), 255.0f);
}

// --- Value list -----------------------------------------------------------------------------------------------

TEST(ValueListKernel, ParsesDecimalItemsAndDropsTheRest) {
    // Items are split on ';', and an item that is not a plain decimal number, such as "x", is
    // dropped without disturbing the order of the rest.
    EXPECT_EQ(ValueListKernel::parse("1;2.5;x;3"), (std::vector<float>{1.0f, 2.5f, 3.0f}));
    // The parser accepts spaces around an item, a leading '+', an exponent, and a missing digit
    // before or after the point; empty items are dropped.
    EXPECT_EQ(ValueListKernel::parse(" 4 ; +5;;1e3;-.5;7."), (std::vector<float>{4.0f, 5.0f, 1000.0f, -0.5f, 7.0f}));
    // The parser rejects the words inf and nan, hex, an out-of-range 1e50, an exponent with no
    // digits, a comma as the decimal point and a doubled sign.
    EXPECT_EQ(ValueListKernel::parse("inf;nan;0x10;1e50;1e;2,5;--1"), std::vector<float>{});
    EXPECT_EQ(ValueListKernel::parse(""), std::vector<float>{});
    EXPECT_EQ(ValueListKernel::parse(";;"), std::vector<float>{});
    EXPECT_EQ(ValueListKernel::parse("0.1"), std::vector<float>{0.1f});
}

struct ValueListRun {
    ValueListKernel kernel;
    std::vector<float> next, reset, output;
    // next and reset start at zero, so only the samples a test sets act as triggers.
    explicit ValueListRun(int n) : next(n, 0.0f), reset(n, 0.0f), output(n) {}
    void run(const std::vector<float>& values) {
        kernel.process(values.data(), static_cast<int>(values.size()), next.data(), reset.data(), output.data(),
                       static_cast<int>(output.size()));
    }
};

// The list parses to {1, 2.5, 3}. Only exactly 1.0 is a pulse: pulses at samples 1, 3 and 5 step
// to 2.5, then 3, then wrap to 1, while 0.999 and 2.0 leave the value held.
TEST(ValueListKernel, StepsOnExactPulsesAndWraps) {
    const std::vector<float> values = ValueListKernel::parse("1;2.5;x;3");
    ValueListRun list(8);
    list.next[1] = 1.0f;
    list.next[3] = 1.0f;
    list.next[5] = 1.0f;
    list.next[6] = 0.999f;  // not a pulse
    list.next[7] = 2.0f;    // not a pulse either
    list.run(values);
    EXPECT_EQ(list.output, (std::vector<float>{1.0f, 2.5f, 2.5f, 3.0f, 3.0f, 1.0f, 1.0f, 1.0f}));
}

// Next pulses at samples 0 and 1 step to 20 and then 30. At sample 2, reset and next both fire and
// reset wins, so the output is 10 and the index is 0.
TEST(ValueListKernel, ResetWinsOverNextOnTheSameSample) {
    const std::vector<float> values = {10.0f, 20.0f, 30.0f};
    ValueListRun list(4);
    list.next[0] = 1.0f;
    list.next[1] = 1.0f;
    list.next[2] = 1.0f;
    list.reset[2] = 1.0f;
    list.run(values);
    EXPECT_EQ(list.output, (std::vector<float>{20.0f, 30.0f, 10.0f, 10.0f}));
    EXPECT_EQ(list.kernel.index, 0);
}

// With no values, output is 0 and the index is -1 even though both trigger kinds fire.
TEST(ValueListKernel, EmptyListOutputsZeroAndIgnoresTriggers) {
    ValueListRun list(3);
    list.next[0] = 1.0f;
    list.reset[1] = 1.0f;
    list.run({});
    EXPECT_EQ(list.output, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(list.kernel.index, -1);
}

// fitIndexTo resets an out-of-range index to 0, sets -1 for an empty list, starts at 0 from -1,
// and keeps an index that still fits, such as 1 in a list of 5.
TEST(ValueListKernel, IndexIsFittedToAChangedListAndClampedBeforeReading) {
    ValueListKernel kernel;
    kernel.index = 4;
    kernel.fitIndexTo(2);
    EXPECT_EQ(kernel.index, 0);
    kernel.fitIndexTo(0);
    EXPECT_EQ(kernel.index, -1);
    kernel.fitIndexTo(3);
    EXPECT_EQ(kernel.index, 0);
    kernel.index = 1;
    kernel.fitIndexTo(5);
    EXPECT_EQ(kernel.index, 1);

    // An index that no longer fits (never fitted) is not used to read.
    ValueListRun list(1);
    // process is expected to bring the index into range before reading, so index 1000 with two
    // values yields the first value, 7.
    list.kernel.index = 1000;
    list.run({7.0f, 8.0f});
    EXPECT_EQ(list.output[0], 7.0f);
}

}  // namespace
}  // namespace sarnox
