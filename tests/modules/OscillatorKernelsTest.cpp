// Tests of the oscillator kernels (table path, band-limited path) and the random generator's kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "modules/BandLimitedOscillatorKernel.h"
#include "modules/DspConstants.h"
#include "modules/RandomSegmentKernel.h"
#include "modules/TableOscillatorKernel.h"
#include "modules/TestSignals.h"
#include "platform/Random.h"
#include "platform/WideLanes.h"

namespace sarnox {
namespace {

using test::inf;
using test::nan;
using test::rate44k;

/// A 512-entry table of (value, increment) pairs from a shape, on the heap so that
/// AddressSanitizer sees any read past its end.
std::unique_ptr<float[][2]> makeSmallTable(double (*shape)(int)) {
    // The table is 512 rows of two floats; the caller owns it through the returned pointer.
    std::unique_ptr<float[][2]> table(new float[512][2]);
    for (int k = 0; k < 512; ++k) table[k][0] = static_cast<float>(shape(k));
    // Each increment is the next entry minus this one. The index wraps, so entry 511's increment
    // leads back to entry 0 and interpolation across the end of the table stays continuous.
    for (int k = 0; k < 512; ++k) table[k][1] = table[(k + 1) % 512][0] - table[k][0];
    return table;
}

double sineShape(int k) { return std::sin(k * 2.0 * M_PI / 512.0); }
double rampShape(int k) { return k / 512.0; }

/// One oscillator of a side-by-side run: its steady frequency and offset, gain, phase to start
/// from and table.
struct Lane {
    // Frequency in Hz, phase offset in cycles, a constant gain, and a starting phase in table
    // entries (0 to 512).
    float hz, offsetCycles, gain, startPhase;
    TableOscillatorKernel::Table table;
};

struct TableRun {
    // One value per sample for each kernel input. Reset and offset start at zero, and tests
    // overwrite single samples before calling run.
    std::vector<float> frequency, amplitude, reset, offset, output;
    explicit TableRun(int n, float hz, float amp = 1.0f)
        : frequency(n, hz), amplitude(n, amp), reset(n, 0.0f), offset(n, 0.0f), output(n) {}
    void run(TableOscillatorKernel& kernel, TableOscillatorKernel::Table table) {
        // The step per Hz of 512 / 44100 turns a frequency into table entries per sample. So 44100
        // / 512 Hz is exactly one entry per sample.
        kernel.process(table, frequency.data(), amplitude.data(), reset.data(), offset.data(), output.data(),
                       static_cast<int>(output.size()), 512.0f / 44100.0f);
    }
};

TEST(TableOscillatorKernel, FirstSamplesReadTheTableAfterTheStep) {
    const auto sine = makeSmallTable(sineShape);
    const auto ramp = makeSmallTable(rampShape);
    // One table entry per sample: sample i reads entry i + 1.
    TableOscillatorKernel kernel;
    // 44100 / 512 Hz times 512 / 44100 entries per Hz gives a step of 1.0 entry per sample.
    TableRun run(4, 44100.0f / 512.0f);
    run.run(kernel, sine.get());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(run.output[i], sineShape(i + 1), 2e-7) << i;
    // Half an entry per sample interpolates between entries.
    TableOscillatorKernel halfStep;
    // 44100 / 1024 Hz is a step of 0.5 entries. Sample 0 lands halfway between ramp entries 0
    // (value 0) and 1 (value 1/512), giving 0.5 / 512.
    TableRun slow(2, 44100.0f / 1024.0f);
    slow.run(halfStep, ramp.get());
    EXPECT_NEAR(slow.output[0], 0.5 / 512.0, 1e-7);
    EXPECT_NEAR(slow.output[1], 1.0 / 512.0, 1e-7);
}

TEST(TableOscillatorKernel, NegativeFrequencyRunsBackwardsAndZeroHolds) {
    const auto ramp = makeSmallTable(rampShape);
    TableOscillatorKernel kernel;
    // A step of -1 entry from phase 0 wraps to entry 511, so the ramp gives 511/512 and then
    // 510/512.
    TableRun back(2, -44100.0f / 512.0f);
    back.run(kernel, ramp.get());
    EXPECT_NEAR(back.output[0], 511.0 / 512.0, 1e-6);
    EXPECT_NEAR(back.output[1], 510.0 / 512.0, 1e-6);
    TableRun still(3, 0.0f, 0.5f);
    still.offset.assign(3, 0.25f);
    // The same kernel is reused, so its phase stays at 510 from the backward run. Zero frequency
    // holds that phase.
    still.run(kernel, ramp.get());
    // Offset 0.25 cycles is 128 entries: (510 + 128) % 512 = 126, scaled by amplitude 0.5.
    for (float y : still.output) EXPECT_NEAR(y, 0.5 * ((510 + 128) % 512) / 512.0, 1e-6);
}

TEST(TableOscillatorKernel, PhaseResetAndOffsetsWrap) {
    const auto ramp = makeSmallTable(rampShape);
    TableOscillatorKernel kernel;
    TableRun run(6, 44100.0f / 512.0f);
    // Only a reset value of exactly 1 restarts the phase. Sample 3 restarts at 0 and then steps to
    // entry 1.
    run.reset[3] = 1.0f;   // restarts: the step follows the reset
    run.reset[4] = 0.99f;  // not a reset
    run.run(kernel, ramp.get());
    // Samples 0 to 2 read entries 1 to 3. The reset at sample 3 gives 1 again, and the 0.99 at
    // sample 4 lets the phase continue to 2.
    const double expected[6] = {1, 2, 3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(run.output[i], expected[i] / 512.0, 1e-7) << i;

    // Each offset wraps to a quarter cycle, 128 entries, so with the one-entry step the first
    // sample reads entry 129.
    for (float offset : {0.25f, 1.25f, -0.75f}) {
        TableOscillatorKernel shifted;
        TableRun withOffset(1, 44100.0f / 512.0f);
        withOffset.offset.assign(1, offset);
        withOffset.run(shifted, ramp.get());
        EXPECT_NEAR(withOffset.output[0], 129.0 / 512.0, 1e-6) << offset;
    }
}

TEST(TableOscillatorKernel, SilentWithoutAmplitude) {
    const auto sine = makeSmallTable(sineShape);
    TableOscillatorKernel kernel;
    TableRun run(64, 440.0f, 0.0f);
    run.run(kernel, sine.get());
    // Exact equality: zero amplitude yields exact zeros, not small values.
    for (float y : run.output) EXPECT_EQ(y, 0.0f);
}

// The steady path (frequency and offset held for the block, no reset) runs in float with the step
// computed once: it follows the per-sample kernel within float rounding over many blocks, for
// forward and backward steps, offsets and a per-sample amplitude.
TEST(TableOscillatorKernel, SteadyPathFollowsThePerSampleKernelWithinFloatRounding) {
    const auto sine = makeSmallTable(sineShape);
    const auto ramp = makeSmallTable(rampShape);
    struct Case {
        float hz, offsetCycles;
        bool steadyAmplitude;
        TableOscillatorKernel::Table table;
    };
    // The cases include steps that wrap forwards and backwards within one sample (±44099 Hz is
    // about ±511.99 entries), a zero step, half the rate, and offsets outside 0 to 1 cycles.
    const Case cases[] = {{220.0f, 0.0f, true, sine.get()},     {1000.5f, 0.25f, true, sine.get()},
                          {-317.0f, 0.9f, false, sine.get()},   {22050.0f, -0.3f, true, sine.get()},
                          {44099.0f, 0.0f, true, ramp.get()},  {0.0f, 0.5f, false, ramp.get()},
                          {-44099.0f, 1.75f, true, ramp.get()}};
    // 40 blocks of 256 samples let float rounding in the phase build up over 10240 samples before
    // the comparison.
    constexpr int block = 256, blocks = 40;
    for (const Case& c : cases) {
        TableOscillatorKernel reference, steady;
        TableRun run(block, c.hz);
        for (float& o : run.offset) o = c.offsetCycles;
        std::vector<float> output(block);
        double worst = 0.0;
        for (int b = 0; b < blocks; ++b) {
            if (!c.steadyAmplitude)
                for (int i = 0; i < block; ++i) run.amplitude[i] = 0.5f + 0.5f * std::sin(0.01f * (b * block + i));
            run.run(reference, c.table);
            // True means the steady path handled the block. The reference kernel and the steady
            // kernel each carry their own phase from block to block.
            ASSERT_TRUE(steady.processSteady(c.table, c.hz, run.amplitude.data(), c.steadyAmplitude, c.offsetCycles,
                                             output.data(), block, 512.0f / 44100.0f));
            for (int i = 0; i < block; ++i)
                worst = std::max(worst, std::fabs(static_cast<double>(output[i]) - run.output[i]));
        }
        // The ramp's jump from 1 to 0 may land one sample apart: compare away from it.
        if (c.table == sine.get()) EXPECT_LT(worst, 2e-4) << c.hz;
        // After 40 blocks the two phases may drift apart by float rounding, but by less than 0.05
        // entries.
        EXPECT_NEAR(steady.phase, reference.phase, 0.05f) << c.hz;
        // The steady path must leave the phase wrapped into the table range [0, 512).
        EXPECT_TRUE(steady.phase >= 0.0f && steady.phase < 512.0f) << c.hz;
    }
}

// Four oscillators side by side in SIMD lanes give every sample and phase bit for bit as each
// one's own steady block does: mixed tables, steps both ways, offsets, gains, wraps at both ends,
// and block lengths that are not multiples of four.
TEST(TableOscillatorKernel, FourSideBySideAreEachOneAloneExactly) {
    const auto sine = makeSmallTable(sineShape);
    const auto ramp = makeSmallTable(rampShape);
    const float stepPerHz = 512.0f / 44100.0f;
    // Each set fills four lanes with a mix of step directions, table pointers, gains, and start
    // phases close to either end of the table.
    const Lane sets[][4] = {
        {{220.0f, 0.0f, 1.0f, 0.0f, sine.get()}, {221.0f, 0.0f, 0.5f, 0.0f, sine.get()},
         {222.0f, 0.25f, 1.0f, 100.0f, sine.get()}, {223.0f, 0.0f, 0.01f, 511.9f, sine.get()}},
        {{-317.0f, 0.9f, 1.0f, 0.5f, ramp.get()}, {44099.0f, 0.0f, 0.7f, 3.0f, sine.get()},
         {0.0f, 0.5f, 1.0f, 200.0f, ramp.get()}, {-44099.0f, 1.75f, 2.0f, 1e-6f, sine.get()}},
        // No offsets, forwards only; no offsets, one backwards.
        {{220.0f, 0.0f, 1.0f, 0.0f, sine.get()}, {30000.0f, 0.0f, 0.5f, 511.0f, ramp.get()},
         {0.0f, 0.0f, 1.0f, 3.0f, sine.get()}, {44099.0f, 0.0f, 0.25f, 500.0f, sine.get()}},
        {{220.0f, 0.0f, 1.0f, 0.0f, sine.get()}, {-5.0f, 0.0f, 0.5f, 0.0f, ramp.get()},
         {1000.0f, -0.0f, 1.0f, 3.0f, sine.get()}, {-44099.0f, 0.0f, 0.25f, 0.01f, sine.get()}},
    };
    for (const auto& set : sets) {
        // A length of 13 leaves one sample after three groups of four, so the lane kernel's tail
        // handling is tested too.
        for (int n : {256, 64, 13}) {
            TableOscillatorKernel alone[4], together[4];
            std::vector<float> expected[4], actual[4];
            TableOscillatorKernel::SteadyLane lanes[4];
            for (int k = 0; k < 4; ++k) {
                // Both kernels start from the same phase. The side-by-side kernel writes its phase
                // back through lanes[k].kernel.
                alone[k].phase = together[k].phase = set[k].startPhase;
                expected[k].assign(n, 0.0f);
                actual[k].assign(n, 0.0f);
                lanes[k].kernel = &together[k];
                lanes[k].table = set[k].table;
                lanes[k].gain = set[k].gain;
                lanes[k].output = actual[k].data();
                // steadyStep turns frequency and offset into a per-sample step and an offset in
                // table entries. It must succeed here, since every frequency in the sets is below
                // a full table per sample.
                ASSERT_TRUE(TableOscillatorKernel::steadyStep(set[k].hz, set[k].offsetCycles, stepPerHz, lanes[k].step,
                                                              lanes[k].offset));
            }
            // Thirty blocks carry each phase across block boundaries and through many wraps.
            for (int block = 0; block < 30; ++block) {
                TableOscillatorKernel::runFourSideBySide(lanes, n);
                for (int k = 0; k < 4; ++k) {
                    // A constant amplitude vector lets processSteady with steadyAmplitude true
                    // compute the same product as the lane's fixed gain.
                    const std::vector<float> gain(n, set[k].gain);
                    ASSERT_TRUE(alone[k].processSteady(set[k].table, set[k].hz, gain.data(), true, set[k].offsetCycles,
                                                       expected[k].data(), n, stepPerHz));
                    // Vector equality compares every float exactly, so any change in the order of
                    // operations between the two paths shows up here.
                    ASSERT_EQ(actual[k], expected[k]) << set[k].hz << " block " << block << " n " << n;
                    ASSERT_EQ(together[k].phase, alone[k].phase) << set[k].hz;
                }
            }
        }
    }
}

// Eight oscillators in the lanes of one AVX2 register give every sample and phase as each one alone
// and as two groups of four: offsets or none, steps both ways or forwards only, wraps at both ends,
// in step or each on its own samples, mixed tables and lengths that leave one to three samples after
// the groups of four.
TEST(TableOscillatorKernel, EightSideBySideAreEachOneAloneAndFourAtATimeExactly) {
    // When AVX2 is missing the test is skipped, not failed.
    if (!WideLanes::available()) GTEST_SKIP() << "no AVX2 here: the eight-lane kernel never runs";
    const auto sine = makeSmallTable(sineShape);
    const auto ramp = makeSmallTable(rampShape);
    const float stepPerHz = 512.0f / 44100.0f;
    const Lane offsetsBothWays[8] = {
        {220.0f, 0.0f, 1.0f, 0.0f, sine.get()},      {221.0f, 0.0f, 0.5f, 0.0f, sine.get()},
        {222.0f, 0.25f, 1.0f, 100.0f, sine.get()},   {223.0f, 0.0f, 0.01f, 511.9f, sine.get()},
        {-317.0f, 0.9f, 1.0f, 0.5f, ramp.get()},     {44099.0f, 0.0f, 0.7f, 3.0f, sine.get()},
        {0.0f, 0.5f, 1.0f, 200.0f, ramp.get()},      {-44099.0f, 1.75f, 2.0f, 1e-6f, sine.get()}};
    const Lane forwardsOnly[8] = {
        {220.0f, 0.0f, 1.0f, 0.0f, sine.get()},      {30000.0f, 0.0f, 0.5f, 511.0f, ramp.get()},
        {0.0f, 0.0f, 1.0f, 3.0f, sine.get()},        {44099.0f, 0.0f, 0.25f, 500.0f, sine.get()},
        {221.5f, 0.0f, 1.0f, 511.99f, sine.get()},   {1000.0f, -0.0f, 1.0f, 0.0f, ramp.get()},
        {22050.0f, 0.0f, 0.3f, 256.0f, sine.get()},  {5.0f, 0.0f, 1.0f, 511.999f, sine.get()}};
    // A tiny backward step from just above 0 gives a phase that rounds onto 512 and restarts at 0.
    const Lane fewBackwards[8] = {
        {220.0f, 0.0f, 1.0f, 0.0f, sine.get()},      {221.0f, 0.0f, 0.5f, 10.0f, sine.get()},
        {-0.0001f, 0.0f, 1.0f, 1e-6f, sine.get()},   {223.0f, 0.0f, 0.01f, 511.9f, sine.get()},
        {224.0f, 0.0f, 1.0f, 0.5f, ramp.get()},      {225.0f, 0.0f, 0.7f, 3.0f, sine.get()},
        {226.0f, 0.0f, 1.0f, 200.0f, ramp.get()},    {-44099.0f, 0.0f, 2.0f, 0.01f, sine.get()}};
    const Lane offsetsForwards[8] = {
        {220.0f, 0.5f, 1.0f, 0.0f, sine.get()},      {221.0f, 0.0f, 0.5f, 0.0f, sine.get()},
        {222.0f, 0.999f, 1.0f, 511.0f, ramp.get()},  {30000.0f, 0.75f, 0.01f, 400.0f, sine.get()},
        {0.0f, 0.125f, 1.0f, 511.5f, sine.get()},    {44099.0f, 0.0f, 0.7f, 3.0f, ramp.get()},
        {100.0f, 3.5f, 1.0f, 200.0f, sine.get()},    {500.0f, -0.25f, 2.0f, 1e-6f, sine.get()}};
    // Slow lanes forwards: each wraps on samples of its own, none in step with another.
    const Lane slowForwards[8] = {
        {3.0f, 0.0f, 1.0f, 511.95f, sine.get()},     {220.0f, 0.0f, 1.0f, 0.0f, sine.get()},
        {221.5f, 0.0f, 0.5f, 100.0f, sine.get()},    {1.0f, 0.0f, 1.0f, 511.9f, ramp.get()},
        {300.0f, 0.0f, 1.0f, 7.0f, sine.get()},      {17.0f, 0.0f, 0.7f, 511.5f, sine.get()},
        {222.0f, 0.0f, 1.0f, 350.0f, ramp.get()},    {5.0f, 0.0f, 2.0f, 511.999f, sine.get()}};
    // Each of the five sets covers a different mix of offsets, step directions and wrap positions.
    for (const Lane* mixed : {offsetsBothWays, forwardsOnly, fewBackwards, offsetsForwards, slowForwards}) {
        // With oneTable true every lane gets the same table pointer. This tests the case where all
        // eight lanes share one table.
        for (bool oneTable : {false, true}) {  // mixed tables, or the sine for all (one table pointer)
            Lane set[8];
            for (int k = 0; k < 8; ++k) {
                set[k] = mixed[k];
                if (oneTable) set[k].table = sine.get();
            }
            // Lengths 3 and 1 are shorter than one group of four, so only the tail code runs.
            for (int n : {256, 64, 13, 3, 1}) {
                TableOscillatorKernel alone[8], byFour[8], byEight[8];
                std::vector<float> expected[8], four[8], eight[8];
                TableOscillatorKernel::SteadyLane fourLanes[8], eightLanes[8];
                for (int k = 0; k < 8; ++k) {
                    alone[k].phase = byFour[k].phase = byEight[k].phase = set[k].startPhase;
                    expected[k].assign(n, 0.0f);
                    four[k].assign(n, 0.0f);
                    eight[k].assign(n, 0.0f);
                    TableOscillatorKernel::SteadyLane& lane = eightLanes[k];
                    lane.kernel = &byEight[k];
                    lane.table = set[k].table;
                    lane.gain = set[k].gain;
                    lane.output = eight[k].data();
                    ASSERT_TRUE(TableOscillatorKernel::steadyStep(set[k].hz, set[k].offsetCycles, stepPerHz, lane.step,
                                                                  lane.offset));
                    // The four-lane copy keeps the step, offset, table and gain. It then gets its
                    // own kernel and output buffer, so the phases of the two runs stay
                    // independent.
                    fourLanes[k] = lane;
                    fourLanes[k].kernel = &byFour[k];
                    fourLanes[k].output = four[k].data();
                }
                for (int block = 0; block < 30; ++block) {
                    // The eight-lane run and the two four-lane runs (lanes 0 to 3 and 4 to 7) each
                    // advance their own kernels by the same block.
                    TableOscillatorKernel::runEightSideBySide(eightLanes, n);
                    TableOscillatorKernel::runFourSideBySide(fourLanes, n);
                    TableOscillatorKernel::runFourSideBySide(fourLanes + 4, n);
                    for (int k = 0; k < 8; ++k) {
                        const std::vector<float> gain(n, set[k].gain);
                        ASSERT_TRUE(alone[k].processSteady(set[k].table, set[k].hz, gain.data(), true,
                                                           set[k].offsetCycles, expected[k].data(), n, stepPerHz));
                        ASSERT_EQ(eight[k], expected[k])
                            << set[k].hz << " block " << block << " n " << n << " one table " << oneTable;
                        ASSERT_EQ(four[k], expected[k]) << set[k].hz << " block " << block << " n " << n;
                        ASSERT_EQ(byEight[k].phase, alone[k].phase) << set[k].hz;
                        ASSERT_EQ(byFour[k].phase, alone[k].phase) << set[k].hz;
                    }
                }
            }
        }
    }
}

TEST(TableOscillatorKernel, SteadyPathLeavesStepsItCannotWrapToThePerSampleKernel) {
    const auto sine = makeSmallTable(sineShape);
    TableOscillatorKernel kernel;
    // A non-default phase lets the checks below show that a refused call leaves the phase
    // untouched.
    kernel.phase = 7.0f;
    std::vector<float> amplitude(8, 1.0f), output(8, -1.0f);
    // Infinite and NaN frequencies, and steps of a full table per sample or more (44100 Hz is 512
    // entries), are refused.
    for (float hz : {inf, -inf, nan, 44100.0f, 1e9f}) {
        EXPECT_FALSE(kernel.processSteady(sine.get(), hz, amplitude.data(), true, 0.0f, output.data(), 8,
                                          512.0f / 44100.0f))
            << hz;
    }
    // A NaN offset is refused even with an ordinary frequency.
    EXPECT_FALSE(kernel.processSteady(sine.get(), 100.0f, amplitude.data(), true, nan, output.data(), 8,
                                      512.0f / 44100.0f));
    EXPECT_EQ(kernel.phase, 7.0f);
    // A refused call does not write the output, so the -1 fill is still there.
    EXPECT_EQ(output[0], -1.0f);
}

TEST(TableOscillatorKernel, AnyFrequencyKeepsThePhaseInRangeWithoutHanging) {
    const auto sine = makeSmallTable(sineShape);
    // These go through the per-sample kernel, which must still return a phase in [0, 512) and
    // finite samples for any frequency, including NaN.
    for (float hz : {1e30f, -1e30f, inf, -inf, nan, 3e9f}) {
        TableOscillatorKernel kernel;
        TableRun run(16, hz);
        run.run(kernel, sine.get());
        EXPECT_GE(kernel.phase, 0.0f) << hz;
        EXPECT_LT(kernel.phase, 512.0f) << hz;
        for (float y : run.output) EXPECT_TRUE(std::isfinite(y)) << hz;
    }
    // A phase a hair below the end rounds up to entry 512 in fixed point: it reads entry 0.
    TableOscillatorKernel kernel;
    // Zero frequency with no reset reads exactly at this phase, since the step adds nothing.
    kernel.phase = std::nextafter(512.0f, 0.0f);
    TableRun run(1, 0.0f);
    run.run(kernel, sine.get());
    EXPECT_NEAR(run.output[0], 0.0, 1e-5);
    // A tiny negative phase wraps to exactly 0, not to a value at the top of the range.
    EXPECT_EQ(TableOscillatorKernel::wrap(-1e-9f), 0.0f);
    // -1536.5 is three whole tables below -0.5, so it wraps to 512 - 0.5 = 511.5.
    EXPECT_EQ(TableOscillatorKernel::wrap(-1536.5f), 511.5f);
    // 5000.25 minus nine tables of 512 entries gives 392.25.
    EXPECT_EQ(TableOscillatorKernel::wrap(5000.25f), 5000.25f - 9 * 512.0f);
}

// --- Band-limited ---------------------------------------------------------------------------------------------

/// A band-limited sawtooth set: table t holds harmonics 1 .. t + 1 with amplitude 1 / (2a).
class SawSet {
public:
    // One contiguous buffer holds all tables, row after row, each tableLength doubles long.
    SawSet() : data_(BandLimitedOscillatorKernel::tableCount * size_t{BandLimitedOscillatorKernel::tableLength}) {
        const int length = BandLimitedOscillatorKernel::tableLength;
        for (int t = 0; t < BandLimitedOscillatorKernel::tableCount; ++t) {
            double* row = data_.data() + static_cast<size_t>(t) * length;
            // The row pointers point into data_, which is never resized after construction, so
            // they stay valid for the life of the object.
            rows_[t] = row;
            const int a = t + 1;
            for (int j = 0; j < length; ++j) {
                // Each row starts from the previous row's sum and adds one harmonic. Row t
                // therefore holds harmonics 1 to t + 1 and costs one sine per entry.
                const double previous = t == 0 ? 0.0 : rows_[t - 1][j];
                row[j] = previous + std::sin(2.0 * M_PI * a * j / length) / (2.0 * a);
            }
        }
    }
    const double* const* rows() const { return rows_; }
    // Computes the same partial sum directly at any position in cycles. This gives a reference
    // that does not depend on table lookup.
    double value(int table, double cycles) const {
        double sum = 0.0;
        for (int a = 1; a <= table + 1; ++a) sum += std::sin(2.0 * M_PI * a * cycles) / (2.0 * a);
        return sum;
    }

private:
    std::vector<double> data_;
    // One pointer per table, in the form the kernel's process call takes.
    const double* rows_[BandLimitedOscillatorKernel::tableCount];
};

const SawSet& sawSet() {
    // Built once, the first time it is used, and shared by every band-limited test.
    static const SawSet set;
    return set;
}

struct BandLimitedRun {
    std::vector<float> frequency, amplitude, reset, offset, output;
    // Phase in cycles. process takes it by reference and advances it, so it carries over between
    // calls on the same run.
    double phase = 0.0;
    explicit BandLimitedRun(int n, float hz, float amp = 1.0f)
        : frequency(n, hz), amplitude(n, amp), reset(n, 0.0f), offset(n, 0.0f), output(n) {}
    void run() {
        BandLimitedOscillatorKernel::process(sawSet().rows(), phase, frequency.data(), amplitude.data(), reset.data(),
                                             offset.data(), output.data(), static_cast<int>(output.size()), rate44k);
    }
};

TEST(BandLimitedOscillatorKernel, SawAtAQuarterOfTheRateIsItsFirstTwoHarmonics) {
    // A quarter of the rate is a step of 0.25 cycles per sample.
    BandLimitedRun run(5, 44100.0f / 4.0f);
    run.run();
    // Phase 0, 1/4, 1/2, 3/4, 0: table 1 = sin(x)/2 + sin(2x)/4.
    const double expected[5] = {0.0, 0.5, 0.0, -0.5, 0.0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(run.output[i], expected[i], 1e-6) << i;
}

TEST(BandLimitedOscillatorKernel, CrossFadesBetweenTheTablesAroundTheHarmonicCount) {
    // inc = 1/7: r = 3.5, d = 2.5, half of table 2 and half of table 3.
    BandLimitedRun run(2, 44100.0f / 7.0f, 0.5f);
    // With the phase at 0, sample 0 reads at 0.1 cycles.
    run.offset.assign(2, 0.1f);
    run.run();
    const double h = 0.1;
    // The overall factor 0.5 is the amplitude. Inside it are equal weights for tables 2 and 3, as
    // the crossfade described above gives.
    const double expected = 0.5 * (0.5 * sawSet().value(2, h) + 0.5 * sawSet().value(3, h));
    EXPECT_NEAR(run.output[0], expected, 2e-6);
}

TEST(BandLimitedOscillatorKernel, LowFrequenciesUseTheLastTable) {
    BandLimitedRun run(2, 20.0f);
    run.offset.assign(2, 0.3f);
    run.run();
    // At 20 Hz the reader uses the table with the most harmonics, index 199.
    EXPECT_NEAR(run.output[0], sawSet().value(199, 0.3), 2e-5);
    BandLimitedRun tiny(2, 1e-30f);
    // A nearly zero frequency must not produce infinities when a table is chosen from it.
    tiny.run();
    for (float y : tiny.output) EXPECT_TRUE(std::isfinite(y));
}

TEST(BandLimitedOscillatorKernel, OutOfRangeFrequencyOrZeroAmplitudeIsSilentAndHoldsThePhase) {
    // Zero, 30000 Hz (above half of 44100), infinity and NaN all give silence and leave the phase
    // where it was.
    for (float hz : {0.0f, 30000.0f, inf, nan}) {
        BandLimitedRun run(8, hz);
        run.phase = 0.3;
        run.run();
        for (float y : run.output) EXPECT_EQ(y, 0.0f) << hz;
        EXPECT_EQ(run.phase, 0.3) << hz;
    }
    BandLimitedRun mute(8, 440.0f, 0.0f);
    mute.phase = 0.3;
    mute.run();
    // Zero amplitude also leaves the phase unchanged.
    EXPECT_EQ(mute.phase, 0.3);
}

TEST(BandLimitedOscillatorKernel, PhaseResetOffsetAndTheLastEntry) {
    BandLimitedRun run(4, 44100.0f / 4.0f);
    // The reset at sample 2 puts the phase back to 0, so samples 2 and 3 repeat samples 0 and 1:
    // 0, then 0.5.
    run.reset[2] = 1.0f;
    run.run();
    const double expected[4] = {0.0, 0.5, 0.0, 0.5};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(run.output[i], expected[i], 1e-6) << i;
    // An offset a hair below one cycle lands on entry 4096, which is entry 0.
    BandLimitedRun edge(1, 440.0f);
    edge.offset.assign(1, std::nextafter(1.0f, 0.0f));
    edge.run();
    EXPECT_NEAR(edge.output[0], 0.0, 1e-5);
    // Offsets wrap.
    BandLimitedRun wrapped(1, 44100.0f / 4.0f);
    // -0.75 cycles wraps to 0.25, which reads the peak of 0.5 found at a quarter cycle.
    wrapped.offset.assign(1, -0.75f);
    wrapped.run();
    EXPECT_NEAR(wrapped.output[0], 0.5, 1e-6);
}

// --- Random ---------------------------------------------------------------------------------------------------

std::vector<float> drawValues(std::uint32_t seed, int count) {
    // Reseeding the shared generator lets the test replay the exact draws the kernel will make
    // after it is reseeded the same way.
    Random::seed(seed);
    std::vector<float> values;
    // Converting the float constant to double before multiplying keeps the expected values equal
    // bit for bit to the kernel's.
    for (int i = 0; i < count; ++i) values.push_back(static_cast<float>(Random::next() * static_cast<double>(2.0f / 32767.0f) - 1.0));
    return values;
}

TEST(RandomSegmentKernel, UnlinkedOrTooFastIsWhiteNoiseWithoutStateChange) {
    const auto expected = drawValues(7, 4);
    // Zero, the full rate, a large negative value and NaN as the first frequency all give white
    // noise.
    for (float hz : {0.0f, 44100.0f, -50000.0f, nan}) {
        RandomSegmentKernel kernel;
        const float frequency[4] = {hz, 441.0f, 441.0f, 441.0f}, amplitude[4] = {1.0f, 0.5f, 1.0f, 1.0f};
        float out[4];
        // The reseed makes the kernel draw the same sequence that drawValues produced.
        Random::seed(7);
        kernel.process(false, frequency, amplitude, out, 4, 44100.0f);
        EXPECT_EQ(out[0], expected[0]) << hz;
        // Sample 1 is the second draw scaled by its amplitude of 0.5, so noise continues despite
        // that sample's 441 Hz.
        EXPECT_EQ(out[1], static_cast<float>(expected[1] * 0.5)) << hz;
        // The counter and period show the held-segment state was not started.
        EXPECT_EQ(kernel.counter, 1);
        EXPECT_EQ(kernel.period, 0);
    }
}

TEST(RandomSegmentKernel, HoldsANewValueEveryPeriod) {
    const auto values = drawValues(11, 3);
    RandomSegmentKernel kernel;
    std::vector<float> frequency(300, 441.0f), amplitude(300, 1.0f), out(300);
    Random::seed(11);
    kernel.process(false, frequency.data(), amplitude.data(), out.data(), 300, 44100.0f);
    // 44100 / 441 = 100 samples per held value.
    EXPECT_EQ(kernel.period, 100);
    // The value held before the first draw is 0, so the first period is silent.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    for (int i = 100; i < 200; ++i) EXPECT_EQ(out[i], values[0]) << i;
    for (int i = 200; i < 300; ++i) EXPECT_EQ(out[i], values[1]) << i;
}

TEST(RandomSegmentKernel, InterpolatingModeRampsTowardsEachNewValue) {
    const auto values = drawValues(5, 2);
    RandomSegmentKernel kernel;
    std::vector<float> frequency(201, 441.0f), amplitude(201, 1.0f), out(201);
    Random::seed(5);
    kernel.process(true, frequency.data(), amplitude.data(), out.data(), 201, 44100.0f);
    // The segment starting at sample 100 began with the counter at 101.
    const float slope = static_cast<float>(values[0] / 101.0);
    // The ramp starts at 0: sample 100 is one slope, and sample i is (i - 99) slopes.
    for (int i = 100; i < 200; ++i) EXPECT_FLOAT_EQ(out[i], static_cast<float>((i - 99) * static_cast<double>(slope))) << i;
    // The next segment ramps from values[0] towards values[1] over the same 101 steps.
    const float nextSlope = static_cast<float>((static_cast<double>(values[1]) - values[0]) / 101.0);
    EXPECT_FLOAT_EQ(out[200], static_cast<float>(values[0] + static_cast<double>(nextSlope)));
}

TEST(RandomSegmentKernel, ExtremeFrequenciesKeepTheCounterBounded) {
    RandomSegmentKernel kernel;
    const float frequency[4] = {1e-30f, 1e-30f, 1e-30f, 1e-30f}, amplitude[4] = {1, 1, 1, 1};
    float out[4];
    kernel.process(true, frequency, amplitude, out, 4, 44100.0f);
    // A near-zero frequency would give an enormous period, so the period is capped at maxPeriod.
    EXPECT_EQ(kernel.period, RandomSegmentKernel::maxPeriod);
    // Forcing the counter to its cap checks that the next call still brings it down to a small
    // value instead of letting it grow.
    kernel.counter = RandomSegmentKernel::maxPeriod;
    kernel.process(true, frequency, amplitude, out, 4, 44100.0f);
    EXPECT_LE(kernel.counter, 4);
    for (float y : out) EXPECT_TRUE(std::isfinite(y));
}

}  // namespace
}  // namespace sarnox
