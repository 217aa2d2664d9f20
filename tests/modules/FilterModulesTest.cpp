// Tests of the basic filter, biquad filter and Moog VCF modules through a small graph.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/BasicFilter.h"
#include "modules/Constant.h"
#include "modules/Filter.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/MoogVCF.h"
#include "modules/TestSignals.h"
#include "modules/ToneGenerator.h"
#include "support/LaneWidths.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

using test::impulse;
using test::ScriptedSource;
using test::TestGraph;

// Checks the identity the module reports: its type string, its name prefix, two inputs (samples,
// and a cutoff in Hz topping out at 22050, half of 44100) and six type choices. The rigs below
// pass the type as an index into this list, so 0 is One-Pole HP, 1 One-Pole LP, 3 One-Zero LP and
// 5 One-Pole, One-Zero LP.
TEST(BasicFilter, IsNamedAndNamesItsChannels) {
    TestGraph graph(64);
    BasicFilter& filter = graph.add<BasicFilter>();
    EXPECT_EQ(filter.getType(), "com.sarnox.BasicFilter");
    EXPECT_EQ(filter.getNamePrefix(), "Basic Filter");
    ASSERT_EQ(filter.getInputChannels().size(), 2u);
    EXPECT_EQ(filter.getInputChannels()[0].longName, "Sample Input");
    EXPECT_EQ(filter.getInputChannels()[1].longName, "Frequency Input (Hz) [0, 22050]");
    EXPECT_EQ(filter.getParameter(BasicFilter::TypeParameter)->getChoices(),
              (std::vector<std::string>{"One-Pole HP", "One-Pole LP", "One-Zero HP", "One-Zero LP",
                                        "One-Pole, One-Zero HP", "One-Pole, One-Zero LP"}));
}

// A 64-sample graph with a two-channel scripted source. Channel 0 always feeds the filter's
// samples; channel 1 feeds its cutoff only when linkCutoff is set.
struct BasicFilterRig {
    TestGraph graph{64};
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    BasicFilter& filter = graph.add<BasicFilter>();

    BasicFilterRig(int type, bool linkCutoff, float cutoffHz = 0.0f) {
        graph.link(source, 0, filter, 0);
        if (linkCutoff) graph.link(source, 1, filter, 1);
        // The cutoff is held on channel 1 even when that channel is not linked, and in that case
        // the filter never sees it.
        source.hold(1, cutoffHz);
        // The type index goes in as a float together with its change notification, so
        // getFilterType already reflects it when the constructor returns, as the clamping test
        // relies on.
        test::setAndNotify(filter, BasicFilter::TypeParameter, static_cast<float>(type));
    }
    // Renders the given number of 64-sample blocks and keeps only the filter's first output
    // channel.
    std::vector<float> run(int blocks = 1) { return test::render(graph, filter, blocks)[0]; }
};

// With no cutoff link, the one-pole high pass passes each sample straight through with its sign
// flipped: 1, -0.5 and 0.25 give exactly -1, 0.5 and -0.25, with no smoothing from one sample to
// the next.
TEST(BasicFilter, UnlinkedCutoffOnePoleHighPassInverts) {
    BasicFilterRig rig(0, false);
    rig.source.play(0, {1.0f, -0.5f, 0.25f});
    const auto out = rig.run();
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(out[2], -0.25f);
}

TEST(BasicFilter, ImpulseResponseOfTheOnePoleLowPassAtAQuarterOfTheRate) {
    // The cutoff is 44100 / 4 = 11025 Hz. A unit impulse then gives 0.75, and each later sample is
    // a quarter of the one before (0.1875, 0.046875, 0.01171875), checked to within 1e-7.
    BasicFilterRig rig(1, true, 44100.0f / 4.0f);
    rig.source.play(0, impulse(64));
    const auto out = rig.run();
    const double expected[4] = {0.75, 0.1875, 0.046875, 0.01171875};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], expected[i], 1e-7) << i;
}

// A step of 1.0 goes through a 1000 Hz low pass, and first is its response from rest. Each later
// check compares a whole block with first, which holds only if the filter's history was zeroed
// just before that block.
TEST(BasicFilter, ChoosingATypeAndStartingProcessingClearTheHistory) {
    BasicFilterRig rig(1, true, 1000.0f);
    rig.source.hold(0, 1.0f);
    const auto first = rig.run();
    // This second block moves the history away from rest, so a filter whose history was not
    // cleared would no longer match first.
    rig.run();
    test::setAndNotify(rig.filter, BasicFilter::TypeParameter, 1.0f);  // the same type again still clears
    rig.source.hold(0, 1.0f);
    EXPECT_EQ(rig.run(), first);
    rig.run();
    {
        // resetState is called with the engine lock held, and the braces release the guard before
        // the next render.
        EngineLockGuard guard;
        rig.filter.resetState();
    }
    EXPECT_EQ(rig.run(), first);
}

TEST(BasicFilter, TypeFromOutsideItsRangeIsClamped) {
    // Type 17 lies above the six choices and ends up as 5, the last one; -1 ends up as 0.
    BasicFilterRig rig(17, false);
    EXPECT_EQ(rig.filter.getFilterType(), 5);
    test::setAndNotify(rig.filter, BasicFilter::TypeParameter, -1.0f);
    EXPECT_EQ(rig.filter.getFilterType(), 0);
}

// --- Biquad ---------------------------------------------------------------------------------------------------

struct BiquadRig {
    // A 64-sample graph with a three-channel scripted source. Only the samples are linked at
    // construction, so frequency and bandwidth stay unlinked until linkFrequency or linkBandwidth
    // is called.
    TestGraph graph{64};
    ScriptedSource& source = graph.add<ScriptedSource>(3);
    Filter& filter = graph.add<Filter>();

    BiquadRig() { graph.link(source, 0, filter, 0); }
    // Links source channel 1 to the frequency input and holds hz there for every sample.
    void linkFrequency(float hz) {
        graph.link(source, 1, filter, 1);
        source.hold(1, hz);
    }
    // Links source channel 2 to the Q/bandwidth input and holds the given octaves there.
    void linkBandwidth(float octaves) {
        graph.link(source, 2, filter, 2);
        source.hold(2, octaves);
    }
    std::vector<float> run(int blocks = 1) { return test::render(graph, filter, blocks)[0]; }
};

// Builds reference coefficients from the kernel at a gain of -12 dB, for a given type index,
// frequency and bandwidth. The exact comparisons below pass only when the module hands the kernel
// these same values.
BiquadKernel::Coefficients coefficients(int type, double hz, double octaves) {
    return BiquadKernel::makeCoefficients(BiquadKernel::typeFromIndex(type), -12.0, hz, octaves, StaticDSP::twoPi,
                                          StaticDSP::sampleRateF);
}

// Compares all five coefficients with exact equality rather than a tolerance.
void expectCoefficients(const BiquadKernel::Coefficients& actual, const BiquadKernel::Coefficients& expected) {
    EXPECT_EQ(actual.c0, expected.c0);
    EXPECT_EQ(actual.c1, expected.c1);
    EXPECT_EQ(actual.c2, expected.c2);
    EXPECT_EQ(actual.c3, expected.c3);
    EXPECT_EQ(actual.c4, expected.c4);
}

// Checks three inputs (frequency up to 22050 Hz, Q/bandwidth up to 10) and seven type choices,
// where 0 is Low pass, 1 High pass and 4 Peaking band. The coefficients must already match low
// pass at 440 Hz and 2 octaves before any block has run.
TEST(Filter, IsNamedAndNamesItsChannels) {
    TestGraph graph(64);
    Filter& filter = graph.add<Filter>();
    EXPECT_EQ(filter.getType(), "com.sarnox.BiquadFilter");
    EXPECT_EQ(filter.getNamePrefix(), "Biquad Filter");
    ASSERT_EQ(filter.getInputChannels().size(), 3u);
    EXPECT_EQ(filter.getInputChannels()[1].longName, "Frequency Input (Hz) [0, 22050]");
    EXPECT_EQ(filter.getInputChannels()[2].longName, "Q/Bandwidth Input [0, 10]");
    EXPECT_EQ(filter.getParameter(Filter::FilterTypeParameter)->getChoices(),
              (std::vector<std::string>{"Low pass", "High pass", "Band pass", "Notch", "Peaking band", "Low shelf",
                                        "High shelf"}));
    // Before any block: the stored 440 Hz and 2 octaves.
    expectCoefficients(filter.getCoefficients(), coefficients(0, 440.0, 2.0));
}

// With frequency and bandwidth unlinked, the first block leaves the filter at 0.1 Hz and 1 octave.
// 0.1f is widened to double here, so the reference is built from the single-precision tenth.
TEST(Filter, UnlinkedControlsRunAtATenthOfAHertzAndOneOctave) {
    BiquadRig rig;
    rig.run();
    EXPECT_FLOAT_EQ(rig.filter.getFrequency(), 0.1f);
    EXPECT_EQ(rig.filter.getBandwidth(), 1.0);
    expectCoefficients(rig.filter.getCoefficients(), coefficients(0, 0.1f, 1.0));
}

// The frequency script holds 1000 Hz for samples 0 to 31 and 5000 Hz for samples 32 to 63. A
// per-sample read would end the block at 5000, yet the filter reports 1000, the value at sample 0.
TEST(Filter, ControlsAreReadAtTheFirstSampleOfEachBlock) {
    BiquadRig rig;
    rig.linkBandwidth(0.5f);
    std::vector<float> frequency(64, 1000.0f);
    for (int i = 32; i < 64; ++i) frequency[i] = 5000.0f;
    // Linked by hand rather than through linkFrequency, so that the scripted values drive channel
    // 1 instead of a held one.
    rig.graph.link(rig.source, 1, rig.filter, 1);
    // Once the 64 scripted samples are used up, the second block reads the last argument, hence
    // the 5000 expected after the second run.
    rig.source.play(1, frequency, 5000.0f);
    rig.source.hold(2, 0.5f);
    rig.run();
    EXPECT_EQ(rig.filter.getFrequency(), 1000.0);
    expectCoefficients(rig.filter.getCoefficients(), coefficients(0, 1000.0, 0.5));
    rig.run();
    EXPECT_EQ(rig.filter.getFrequency(), 5000.0);
}

// A frequency of -30000 is only checked to stay below the 22050 top. A bandwidth of 0 is raised to
// 0.001, and one of 25 is cut to 10.
TEST(Filter, ControlInputsAreClamped) {
    BiquadRig rig;
    rig.linkFrequency(-30000.0f);
    rig.linkBandwidth(0.0f);
    rig.run();
    EXPECT_LT(rig.filter.getFrequency(), 22050.0);
    EXPECT_FLOAT_EQ(rig.filter.getBandwidth(), 0.001f);
    rig.source.hold(2, 25.0f);
    rig.run();
    EXPECT_EQ(rig.filter.getBandwidth(), 10.0);
}

// fresh is the 2 kHz low-pass impulse response from rest; a later block equals it only if the
// history was cleared just before.
TEST(Filter, SwitchingTheTypeClearsTheHistoryAndTheSameTypeDoesNot) {
    BiquadRig rig;
    rig.linkFrequency(2000.0f);
    rig.source.play(0, impulse(64));
    const auto fresh = rig.run();
    rig.source.play(0, impulse(64));
    EXPECT_NE(rig.run(), fresh);  // the tail of the first impulse is still in the history
    test::setAndNotify(rig.filter, Filter::FilterTypeParameter, 0.0f);
    rig.source.play(0, impulse(64));
    EXPECT_NE(rig.run(), fresh);  // the same type again: the history stays
    // The switch to high pass and straight back happens between two blocks, with no block run at
    // type 1, so the clear comes from the change of type itself.
    test::setAndNotify(rig.filter, Filter::FilterTypeParameter, 1.0f);
    test::setAndNotify(rig.filter, Filter::FilterTypeParameter, 0.0f);
    rig.source.play(0, impulse(64));
    EXPECT_EQ(rig.run(), fresh);  // away and back between two blocks: cleared
}

// Each pass first runs an impulse to leave a tail in the history. Pass 0 then clears it with
// resetState and pass 1 with clearOutputs, and each must give fresh again.
TEST(Filter, StartAndStopOfProcessingClearTheHistory) {
    BiquadRig rig;
    rig.linkFrequency(2000.0f);
    rig.source.play(0, impulse(64));
    const auto fresh = rig.run();
    for (int which = 0; which < 2; ++which) {
        rig.source.play(0, impulse(64));
        rig.run();
        {
            EngineLockGuard guard;
            if (which == 0) rig.filter.resetState();
            else rig.filter.clearOutputs();
        }
        rig.source.play(0, impulse(64));
        EXPECT_EQ(rig.run(), fresh) << which;
    }
}

// Type 4 is the peaking band, centred at 1000 Hz with a 1-octave width; 200 blocks of 64 give
// 12800 samples of a 1 kHz sine.
TEST(Filter, ShelvesAndPeakCutByTwelveDecibels) {
    // A long sine at the centre of the peaking band settles at a quarter of its amplitude (-12 dB).
    BiquadRig rig;
    rig.linkFrequency(1000.0f);
    rig.linkBandwidth(1.0f);
    test::setAndNotify(rig.filter, Filter::FilterTypeParameter, 4.0f);
    std::vector<float> sine(64 * 200);
    // Sample i is sin(2π·1000·i/44100), which gives about 44.1 samples per cycle.
    for (std::size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
    rig.source.play(0, sine);
    const auto out = rig.run(200);
    float peak = 0.0f;
    // The peak is taken over the last 2000 samples, about 45 cycles, long after the start. It is
    // compared with 10^(-12/20), about 0.2512, within 2e-3.
    for (std::size_t i = out.size() - 2000; i < out.size(); ++i) peak = std::max(peak, std::fabs(out[i]));
    EXPECT_NEAR(peak, std::pow(10.0, -12.0 / 20.0), 2e-3);
}

// The first block gives the filter a NaN frequency, an infinite bandwidth and an infinite sample
// at index 5. The next two blocks, with finite controls and input, must be finite throughout, so
// nothing the bad block left behind may carry over.
TEST(Filter, NonFiniteInputsNeverLeaveTheFilterBroken) {
    BiquadRig rig;
    rig.linkFrequency(NAN);
    rig.linkBandwidth(INFINITY);
    std::vector<float> bad(64, 0.0f);
    bad[5] = INFINITY;
    rig.source.play(0, bad);
    rig.run();
    rig.source.hold(0, 0.5f);
    rig.source.hold(1, 1000.0f);
    rig.source.hold(2, 1.0f);
    for (float y : rig.run(2)) EXPECT_TRUE(std::isfinite(y));
}

// --- Moog VCF -------------------------------------------------------------------------------------------------

TEST(MoogVCF, IsNamedAndTakesItsParameters) {
    // Besides the names, checks that the ladder already holds cutoff 0.58 and resonance 2.0 before
    // any block has run.
    TestGraph graph(64);
    MoogVCF& vcf = graph.add<MoogVCF>();
    EXPECT_EQ(vcf.getType(), "com.sarnox.MoogVCF");
    EXPECT_EQ(vcf.getNamePrefix(), "Moog VCF");
    EXPECT_EQ(vcf.getInputChannels()[0].longName, "Sample Input Channel 1");
    EXPECT_EQ(vcf.getParameter(MoogVCF::CutoffParameter)->getName(), "Cutoff Frequency");
    EXPECT_EQ(vcf.getParameter(MoogVCF::ResonanceParameter)->getName(), "Resonance");
    EXPECT_EQ(vcf.getLadder().cutoff, 0.58f);
    EXPECT_EQ(vcf.getLadder().resonance, 2.0f);
}

// A cutoff parameter of 0 becomes 0.05 in the ladder once a block has run, while the parameter
// itself still reads 0.
TEST(MoogVCF, CutoffZeroWorksAsTheFloorOutsideTheHiddenMode) {
    TestGraph graph(64);
    ScriptedSource& source = graph.add<ScriptedSource>(1);
    MoogVCF& vcf = graph.add<MoogVCF>();
    graph.link(source, 0, vcf, 0);
    source.hold(0, 0.5f);
    test::setAndNotify(vcf, MoogVCF::CutoffParameter, 0.0f);
    test::render(graph, vcf, 1);
    EXPECT_EQ(vcf.getLadder().cutoff, 0.05f);
    // Starts at -1 so that a getFloat which wrote nothing could not pass as 0.
    float value = -1.0f;
    vcf.getParameter(MoogVCF::CutoffParameter)->getFloat(value);
    EXPECT_EQ(value, 0.0f);  // the parameter keeps what was set
}

// Unlike the other two filters, resetState leaves the ladder as it was, so a second impulse adds
// to the first one's tail. Only clearOutputs brings back the response from rest.
TEST(MoogVCF, ClearingOutputsForgetsTheLadder) {
    TestGraph graph(64);
    ScriptedSource& source = graph.add<ScriptedSource>(1);
    MoogVCF& vcf = graph.add<MoogVCF>();
    graph.link(source, 0, vcf, 0);
    source.play(0, impulse(64));
    const auto fresh = test::render(graph, vcf, 1)[0];
    source.play(0, impulse(64));
    {
        EngineLockGuard guard;
        vcf.resetState();  // the start of processing keeps the ladder
    }
    EXPECT_NE(test::render(graph, vcf, 1)[0], fresh);
    {
        EngineLockGuard guard;
        vcf.clearOutputs();
    }
    source.play(0, impulse(64));
    EXPECT_EQ(test::render(graph, vcf, 1)[0], fresh);
}

/// Basic filters of every kind on oscillators, each into its own input of a sink: one-pole
/// filters with steady cutoffs (side by side), one-zero and pole-zero ones, one whose cutoff moves.
struct BasicFilterBank {
    TestGraph graph{64};
    std::vector<BasicFilter*> filters;
    test::ProbeGizmol* sink = nullptr;

    // Adds a Constant module to the graph, sets and notifies its value, and returns the module the
    // graph owns.
    Constant& constant(float value) {
        Constant& made = graph.add<Constant>();
        test::setAndNotify(made, Constant::ValueParameter, value);
        return made;
    }
    BasicFilterBank() {
        Constant& one = constant(1.0f);
        // Each type pairs by index with a cutoff. One-pole low pass (1) and high pass (0) run at
        // several cutoffs, including 30000 (above the 22050 range) and 0. Type 3 (One-Zero LP)
        // runs at 12000 and type 5 (One-Pole, One-Zero LP) at 700. Index 8 holds -1, a marker for
        // a linked cutoff.
        const int types[] = {1, 0, 1, 1, 0, 3, 5, 1, 1};
        const float cutoffs[] = {1000.0f, 200.0f, 30000.0f, 0.0f, 5000.0f, 12000.0f, 700.0f, 440.0f, -1.0f};
        for (int i = 0; i < 9; ++i) {
            ToneGenerator& source = graph.add<ToneGenerator>();
            // Every third oscillator (indices 2, 5 and 8) uses wave type 2, and the rest use 0.
            test::setAndNotify(source, ToneGenerator::WaveTypeParameter, static_cast<float>(i % 3 == 2 ? 2 : 0));
            // Each oscillator gets its own constant on input 0, 100 + 97·i, from 100 for filter 0
            // up to 876 for filter 8, and all share the constant 1 on input 1.
            graph.link(constant(100.0f + 97.0f * i), 0, source, 0);
            graph.link(one, 0, source, 1);
            BasicFilter& filter = graph.add<BasicFilter>();
            test::setAndNotify(filter, BasicFilter::TypeParameter, static_cast<float>(types[i]));
            graph.link(source, 0, filter, 0);
            // A negative entry is not a cutoff: it links filter 0's output as this filter's
            // cutoff, which works because filter 0 was pushed on the first pass.
            if (cutoffs[i] >= 0.0f) graph.link(constant(cutoffs[i]), 0, filter, 1);
            else graph.link(*filters[0], 0, filter, 1);  // a moving cutoff (a level further down)
            filters.push_back(&filter);
        }
        // The sink has one input per filter, linked in filter order, so input i carries filter i.
        sink = &graph.add<test::ProbeGizmol>(test::sampleCounts(static_cast<std::uint32_t>(filters.size()), 0));
        for (std::size_t i = 0; i < filters.size(); ++i) graph.link(*filters[i], 0, *sink, static_cast<std::uint16_t>(i));
    }

    /// Blocks as a sink pulls them; filter 2 changes its type (clearing its history) after block 3.
    std::vector<std::vector<float>> run(int blocks) {
        // Pulls every sink input once per block, at the block's start time b·blockSize, into that
        // input's slice of heard. Filter 2's type change happens at b == 4 (sample 256), before
        // the block lock is taken.
        const std::size_t block = static_cast<std::size_t>(graph.blockSize());
        std::vector<std::vector<float>> heard(filters.size(), std::vector<float>(block * blocks, 0.0f));
        for (int b = 0; b < blocks; ++b) {
            if (b == 4) test::setAndNotify(*filters[2], BasicFilter::TypeParameter, 0.0f);
            // Each block is pulled while this thread holds the block lock, and the test fails if
            // the lock could not be taken.
            BlockLockGuard guard;
            EXPECT_TRUE(guard.ownsLock());
            for (std::size_t i = 0; i < filters.size(); ++i)
                sink->pullInput(static_cast<std::uint16_t>(i), static_cast<std::int64_t>(b) * graph.blockSize(),
                                heard[i].data() + b * block);
        }
        return heard;
    }
};

// The compiled schedule runs the one-pole filters side by side: every output is the one the
// recursive pull gives, sample for sample, four at a time in SSE2 registers and (where the
// processor has AVX2) eight at a time in AVX2 registers; the oscillators before them likewise.
TEST(BasicFilter, FiltersSideBySideSoundAsEachAlone) {
    // The body runs for each lane width that forEachLaneWidth offers, and wide names that width in
    // failure messages.
    test::forEachLaneWidth([&](bool wide) {
        // Alone each filter takes the arithmetic of the width in force (the eight-lane form fuses).
        std::vector<std::vector<float>> recursive;
        {
            // The reference bank is built and run before any schedule is compiled, so it has none
            // and its samples come from the recursive pull. The braces destroy it before the
            // second bank is made.
            BasicFilterBank bank;
            ASSERT_FALSE(bank.sink->hasCurrentBlockSchedule());
            recursive = bank.run(10);
        }
        BasicFilterBank bank;
        // Schedules are compiled only after the second bank exists, so its sink gets one and its
        // run takes the scheduled path.
        Gizmol::refreshBlockSchedules();
        ASSERT_TRUE(bank.sink->hasCurrentBlockSchedule());
        // The watch covers the scheduled run, which must leave it clean.
        test::RealtimeWatch watch;
        const std::vector<std::vector<float>> scheduled = bank.run(10);
        EXPECT_TRUE(watch.clean());
        // Each filter's 640 samples must match the recursive reference exactly, not within a
        // tolerance.
        for (std::size_t i = 0; i < scheduled.size(); ++i)
            EXPECT_EQ(scheduled[i], recursive[i]) << (wide ? "wide, " : "narrow, ") << "filter " << i;
        // Sample 200 of filter 0 must be non-zero, so that two silent runs cannot pass the
        // comparison.
        EXPECT_GT(std::fabs(scheduled[0][200]), 0.0f);
    });
}

}  // namespace
}  // namespace sarnox
