// Tests of the comb, allpass, crossover, FIR, delay line, convolver, Deconcrisseur and stereo squeezer modules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "modules/AllpassFilter.h"
#include "modules/CombFilter.h"
#include "modules/CrossoverFilter.h"
#include "modules/Deconcrisseur.h"
#include "modules/DelayLine.h"
#include "modules/FIR.h"
#include "modules/HilbertFirKernel.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/StereoSqueezer.h"
#include "modules/TestSignals.h"
#include "modules/TimeDomainConvolver.h"

namespace sarnox {
namespace {

using test::impulse;
using test::maker;
using test::ramp;
using test::ScriptedSource;
using test::TestGraph;

// --- What each module shows ----------------------------------------------------------------------------------

struct ParameterShape {
    // The values one parameter is expected to report: id, name, default, range, step, precision,
    // unit, widget and choice labels.
    int id;
    std::string name;
    float value, min, max, step;
    std::uint16_t precision;
    std::string unit;
    ParameterWidget widget;
    std::vector<std::string> choices;
};

// The identity a module is expected to report: a factory, type, name prefix, channel counts and
// names, GUI kind and parameters.
struct ModuleShape {
    std::function<std::unique_ptr<Gizmol>()> make;
    std::string type, prefix;
    std::size_t inputs, outputs;
    GuiKind gui;
    std::vector<std::string> inputNames, outputNames;
    std::vector<ParameterShape> parameters;
};

// Each module in the table is adopted into one graph and checked against its type, prefix, GUI
// kind, channel types and names, and every listed parameter.
TEST(DelayFilterModules, ShowTheirIdentityChannelsAndParameters) {
    const auto slider = ParameterWidget::Slider;
    const auto choice = ParameterWidget::Choice;
    const std::vector<ModuleShape> shapes = {
        {maker<CombFilter>(),
         "com.sarnox.CombFilter",
         "Comb Filter",
         2,
         1,
         GuiKind::Generic,
         {"Sample Input Channel 1", "delay time (ms) [0, 1000]"},
         {"Sample Output Channel 1"},
         {{0, "Feedback", 0.5f, 0, 1, 0.1f, 3, "%", slider, {}},
          {1, "Dampening", 0.5f, 0, 1, 0.1f, 3, "%", slider, {}}}},
        {maker<AllpassFilter>(),
         "com.sarnox.AllpassFilter",
         "Allpass Filter",
         2,
         1,
         GuiKind::Generic,
         {"Sample Input Channel 1", "delay time (ms) [0, 1000]"},
         {"Sample Output Channel 1"},
         {{0, "Allpass coeficient", 0.5f, 0, 1, 0.1f, 3, "%", slider, {}}}},
        {maker<CrossoverFilter>(),
         "com.sarnox.CrossoverFilter",
         "Crossover Filter",
         2,
         2,
         GuiKind::Generic,
         {"Sample Input", "Crossover Frequency Input (Hz) [0, 22050]"},
         {"LP Output", "HP Output"},
         {{0, "Crossover Type", 0, 0, 1, 1, 0, "", choice, {"1-Pole, 1-Zero", "5th Order"}}}},
        {maker<FIR>(),
         "com.sarnox.FIR",
         "FIR",
         1,
         1,
         GuiKind::Generic,
         {"Sample Input Channel 1"},
         {"Sample Output Channel 1"},
         {{0,
           "FIR",
           0,
           0,
           3,
           1,
           0,
           "",
           choice,
           {"Hilbert Transform", "Empty Slot 1", "Empty Slot 2", "Empty Slot 3"}}}},
        {maker<DelayLine>(),
         "com.sarnox.DelayLine",
         "Delay Line",
         2,
         1,
         GuiKind::Generic,
         {"Audio Input", "Delay Length (in samples) [0, 65535]"},
         {"Sample Output Channel 1"},
         {{0,
           "Interpolation",
           0,
           0,
           5,
           1,
           0,
           "",
           choice,
           {"Truncation", "Rounding", "2-point linear", "4-point spline4", "4-point hermite", "6-point spline"}}}},
        {maker<TimeDomainConvolver>(),
         "com.sarnox.TimeDomainConvolver",
         "Time-Domain Convolver",
         2,
         2,
         GuiKind::None,
         {"Sample Input Channel 1", "Sample Input Channel 2"},
         {"Sample Output Channel 1", "Sample Output Channel 2"},
         {}},
        {maker<Deconcrisseur>(),
         "com.sarnox.Deconcrisseur",
         "Deconcrisseur",
         2,
         2,
         GuiKind::Generic,
         {"Sample Input Channel 1", "Sample Input Channel 2"},
         {"Sample Output Channel 1", "Sample Output Channel 2"},
         {{0, "Sample Rate", 1, 0, 1, 0.1f, 3, "", slider, {}}, {1, "Bit Depth", 1, 0, 1, 0.1f, 3, "", slider, {}}}},
        {maker<StereoSqueezer>(),
         "com.sarnox.StereoSqueezer",
         "Stereo Squeezer",
         2,
         2,
         GuiKind::Generic,
         {"Sample Input Channel 1", "Sample Input Channel 2"},
         {"Sample Output Channel 1", "Sample Output Channel 2"},
         {{0, "Width", 1, 0, 1, 0.1f, 3, "", slider, {}}}},
    };
    // Every input and output listed must be a Samples channel.
    TestGraph graph(64);
    for (const ModuleShape& shape : shapes) {
        SCOPED_TRACE(shape.type);
        Gizmol& module = graph.adopt(shape.make());
        EXPECT_EQ(module.getType(), shape.type);
        EXPECT_EQ(module.getNamePrefix(), shape.prefix);
        EXPECT_EQ(module.getGuiKind(), shape.gui);
        ASSERT_EQ(module.getInputChannels().size(), shape.inputs);
        ASSERT_EQ(module.getOutputChannels().size(), shape.outputs);
        for (std::size_t k = 0; k < shape.inputs; ++k) {
            EXPECT_EQ(module.getInputChannels()[k].type, ChannelType::Samples);
            EXPECT_EQ(module.getInputChannels()[k].longName, shape.inputNames[k]);
        }
        for (std::size_t k = 0; k < shape.outputs; ++k) {
            EXPECT_EQ(module.getOutputChannels()[k].type, ChannelType::Samples);
            EXPECT_EQ(module.getOutputChannels()[k].longName, shape.outputNames[k]);
        }
        for (const ParameterShape& expected : shape.parameters) {
            SCOPED_TRACE(expected.name);
            // The parameter must exist for its id. The value starts at −1, which no expected
            // default equals, so a getFloat that writes nothing fails the value check.
            Parameter* parameter = module.getParameter(expected.id);
            ASSERT_NE(parameter, nullptr);
            float value = -1.0f;
            parameter->getFloat(value);
            EXPECT_EQ(parameter->getName(), expected.name);
            EXPECT_EQ(value, expected.value);
            EXPECT_EQ(parameter->getMin(), expected.min);
            EXPECT_EQ(parameter->getMax(), expected.max);
            EXPECT_EQ(parameter->getStep(), expected.step);
            EXPECT_EQ(parameter->getPrecision(), expected.precision);
            EXPECT_EQ(parameter->getUnit(), expected.unit);
            EXPECT_EQ(parameter->getWidget(), expected.widget);
            // Every listed parameter must be linkable.
            EXPECT_TRUE(parameter->isLinkable());
            EXPECT_EQ(parameter->getChoices(), expected.choices);
        }
    }
}

// --- Comb and allpass ----------------------------------------------------------------------------------------

template <typename Module>
struct LoopRig {
    // Only the audio input is linked at construction. linkDelay links the delay input and holds it
    // at a constant number of milliseconds, and run renders the given number of 64-sample blocks
    // and returns channel 0.
    TestGraph graph{64};
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    Module& filter = graph.add<Module>();
    LoopRig() { graph.link(source, 0, filter, 0); }
    void linkDelay(float ms) {
        graph.link(source, 1, filter, 1);
        source.hold(1, ms);
    }
    std::vector<float> run(int blocks = 1) { return test::render(graph, filter, blocks)[0]; }
};

// With the delay input unlinked, the ring is 44100 and the loop is 2, so the impulse comes back at
// sample 2 and sample 0 is 0. A held 1000 ms (44100 samples) is held to 44099.
TEST(CombFilter, UnlinkedDelayGivesTheShortestLoopAndALongOneTheLongest) {
    LoopRig<CombFilter> rig;
    EXPECT_EQ(rig.filter.getRingSize(), 44100);
    rig.source.play(0, impulse(64));
    const auto out = rig.run();
    EXPECT_EQ(rig.filter.getLoopLength(), 2);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 1.0f);  // the impulse back after a loop of 2
    rig.linkDelay(1000.0f);
    rig.run();
    EXPECT_EQ(rig.filter.getLoopLength(), 44099);
}

// A 1 ms delay gives a 44-sample loop, so over three blocks the echoes are 1, 0.5 and 0.25 at
// samples 44, 88 and 132.
TEST(CombFilter, FeedbackAndDampeningFollowTheirParameters) {
    LoopRig<CombFilter> rig;
    rig.linkDelay(1.0f);  // 44 samples
    test::setAndNotify(rig.filter, CombFilter::FeedbackParameter, 0.5f);
    test::setAndNotify(rig.filter, CombFilter::DampeningParameter, 0.0f);
    rig.source.play(0, impulse(192));
    const auto out = rig.run(3);
    EXPECT_EQ(out[44], 1.0f);
    EXPECT_EQ(out[88], 0.5f);
    EXPECT_EQ(out[132], 0.25f);
    // Out-of-range settings are held to 0 .. 1: a feedback of 7 loops like 1.
    test::setAndNotify(rig.filter, CombFilter::FeedbackParameter, 7.0f);
    rig.source.hold(0, 0.0f);
    const auto later = rig.run(4);
    for (float y : later) ASSERT_LE(std::fabs(y), 1.0f);
}

// Forty samples of 1 fill the ring. After resetState under the engine lock, the next block must be
// exactly zero.
TEST(CombFilter, EngineStartClearsTheRing) {
    LoopRig<CombFilter> rig;
    rig.linkDelay(1.0f);
    test::setAndNotify(rig.filter, CombFilter::DampeningParameter, 0.0f);
    rig.source.play(0, std::vector<float>(40, 1.0f));
    rig.run();
    {
        EngineLockGuard guard;
        rig.filter.resetState();
    }
    const auto out = rig.run();
    for (float y : out) EXPECT_EQ(y, 0.0f);
}

// A coefficient of 0.25 gives −1 at sample 0, then 1, 0.25 and 0.0625 at 44, 88 and 132, on a
// 44-sample loop.
TEST(AllpassFilter, CoefficientScalesTheEchoes) {
    LoopRig<AllpassFilter> rig;
    rig.linkDelay(1.0f);
    test::setAndNotify(rig.filter, AllpassFilter::CoefficientParameter, 0.25f);
    rig.source.play(0, impulse(192));
    const auto out = rig.run(3);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[44], 1.0f);
    EXPECT_EQ(out[88], 0.25f);
    EXPECT_EQ(out[132], 0.0625f);
    EXPECT_EQ(rig.filter.getLoopLength(), 44);
}

// --- Crossover -----------------------------------------------------------------------------------------------

struct CrossoverRig {
    // Both inputs are linked at construction, and run returns both output channels.
    TestGraph graph{64};
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    CrossoverFilter& filter = graph.add<CrossoverFilter>();
    CrossoverRig() {
        graph.link(source, 0, filter, 0);
        graph.link(source, 1, filter, 1);
    }
    std::vector<std::vector<float>> run(int blocks = 1) { return test::render(graph, filter, blocks); }
};

// The crossover frequency rises 100 Hz per sample, up to 25500 Hz, past 22050 Hz. Over four
// blocks, the bands must still sum to the input within 1e-6.
TEST(CrossoverFilter, FirstOrderBandsAddUpToTheInput) {
    CrossoverRig rig;
    std::vector<float> input(256), frequency(256);
    for (int i = 0; i < 256; ++i) {
        input[i] = static_cast<float>(std::sin(0.05 * i) + 0.3 * std::sin(1.3 * i));
        frequency[i] = static_cast<float>(i * 100);  // sweeps past the Nyquist frequency
    }
    rig.source.play(0, input);
    rig.source.play(1, frequency);
    const auto out = rig.run(4);
    for (int i = 0; i < 256; ++i) ASSERT_NEAR(out[0][i] + out[1][i], input[i], 1e-6f) << i;
}

// Type 1 is the fifth-order crossover. Its coefficients come from the first sample of each block's
// frequency input only.
TEST(CrossoverFilter, FifthOrderTakesTheBlocksFirstFrequencyFromFiftyHertzUp) {
    CrossoverRig rig;
    test::setAndNotify(rig.filter, CrossoverFilter::CrossoverTypeParameter, 1.0f);
    EXPECT_EQ(rig.filter.getCrossoverType(), 1);
    // A new module holds the coefficients of 50 Hz before any block.
    const auto at50 = FifthOrderCrossoverKernel::coefficientsFor(50.0f, 44100.0f);
    EXPECT_EQ(rig.filter.getFifthOrderCoefficients().c1, at50.c1);
    std::vector<float> frequency(64, 5000.0f);
    frequency[0] = 1000.0f;  // the rest of the block is not read
    // After the 64 played samples, the channel gives 20 Hz, which the next block runs at 50 Hz.
    rig.source.play(1, frequency, 20.0f);
    rig.run();
    EXPECT_EQ(rig.filter.getFifthOrderCoefficients().c1,
              FifthOrderCrossoverKernel::coefficientsFor(1000.0f, 44100.0f).c1);
    rig.run();  // 20 Hz runs at 50 Hz
    EXPECT_EQ(rig.filter.getFifthOrderCoefficients().c1, at50.c1);
    EXPECT_EQ(rig.filter.getFifthOrderCoefficients().c4, at50.c4);
}

// For both crossover types, clearOutputs under the engine lock must also clear the filter state.
// Otherwise the zero-input block after it would carry the earlier constant 1.
TEST(CrossoverFilter, EngineStopClearsBothFilters) {
    for (float type : {0.0f, 1.0f}) {
        CrossoverRig rig;
        test::setAndNotify(rig.filter, CrossoverFilter::CrossoverTypeParameter, type);
        rig.source.hold(0, 1.0f);
        rig.source.hold(1, 1000.0f);
        rig.run();
        {
            EngineLockGuard guard;
            rig.filter.clearOutputs();
        }
        rig.source.hold(0, 0.0f);
        const auto out = rig.run();
        for (const auto& channel : out)
            for (float y : channel) EXPECT_EQ(y, 0.0f) << type;
    }
}

// --- FIR -----------------------------------------------------------------------------------------------------

struct FirRig {
    // One source channel is linked to the FIR's single input, and run returns its output.
    TestGraph graph{64};
    ScriptedSource& source = graph.add<ScriptedSource>(1);
    FIR& fir = graph.add<FIR>();
    FirRig() { graph.link(source, 0, fir, 0); }
    std::vector<float> run(int blocks = 1) { return test::render(graph, fir, blocks)[0]; }
};

// Each slot 0 to 3 must give the same impulse response as slot 0, with the Hilbert kernel's
// ±0.63277674 at samples 15 and 17.
TEST(FIR, EverySlotAppliesTheHilbertKernel) {
    std::vector<float> reference;
    for (float slot : {0.0f, 1.0f, 2.0f, 3.0f}) {
        FirRig rig;
        test::setAndNotify(rig.fir, FIR::FirParameter, slot);
        rig.source.play(0, impulse(64));
        const auto out = rig.run();
        EXPECT_FLOAT_EQ(out[15], -0.63277674f);
        EXPECT_FLOAT_EQ(out[17], 0.63277674f);
        if (reference.empty()) reference = out;
        EXPECT_EQ(out, reference) << slot;
    }
}

// clearOutputs under the engine lock must empty the FIR history, so a zero block after the held 1
// is exactly zero.
TEST(FIR, EngineStopClearsTheHistory) {
    FirRig rig;
    rig.source.hold(0, 1.0f);
    rig.run();
    {
        EngineLockGuard guard;
        rig.fir.clearOutputs();
    }
    rig.source.hold(0, 0.0f);
    for (float y : rig.run()) EXPECT_EQ(y, 0.0f);
}

// --- Delay line ----------------------------------------------------------------------------------------------

struct DelayRig {
    // Only the audio input is linked here; the tests that need the length input link it
    // themselves.
    TestGraph graph{64};
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    DelayLine& delay = graph.add<DelayLine>();
    DelayRig() { graph.link(source, 0, delay, 0); }
    std::vector<float> run(int blocks = 1) { return test::render(graph, delay, blocks)[0]; }
};

// The ring holds 131072 samples. Unlinked, truncation, rounding and linear interpolation pass the
// ramp through unchanged, the two 4-point kinds delay it by 1 sample, and the 6-point spline by 2.
// Each out[i] must equal i + 1 − minimum.
TEST(DelayLine, UnlinkedLengthPassesTheInputOrDelaysByTheKindsMinimum) {
    const int minimum[] = {0, 0, 0, 1, 1, 2};
    for (int kind = 0; kind < 6; ++kind) {
        DelayRig rig;
        EXPECT_EQ(rig.delay.getRingSize(), 131072);
        test::setAndNotify(rig.delay, DelayLine::InterpolationParameter, static_cast<float>(kind));
        rig.source.play(0, ramp(64));
        const auto out = rig.run();
        for (int i = minimum[kind]; i < 64; ++i) ASSERT_EQ(out[i], static_cast<float>(i + 1 - minimum[kind])) << kind;
    }
}

// With linear interpolation, a length of 10 gives out[40] = 31, the ramp's value at sample 30. A
// length of 20.5 gives out[100] = 80.5, halfway between the ramp's 80 and 81.
TEST(DelayLine, LinkedLengthDelaysPerSample) {
    DelayRig rig;
    test::setAndNotify(rig.delay, DelayLine::InterpolationParameter, 2.0f);
    rig.graph.link(rig.source, 1, rig.delay, 1);
    std::vector<float> lengths(128, 10.0f);
    for (int i = 64; i < 128; ++i) lengths[i] = 20.5f;
    rig.source.play(0, ramp(128));
    rig.source.play(1, lengths);
    const auto out = rig.run(2);
    EXPECT_FLOAT_EQ(out[40], 31.0f);
    EXPECT_FLOAT_EQ(out[100], 101.0f - 20.5f);
}

// An interpolation of 9 is clamped to 5 and −3 to 0. With a 32-sample delay, resetState under the
// engine lock must leave the next zero-input block exactly zero.
TEST(DelayLine, InterpolationOutsideTheChoicesIsClampedAndEngineStartClearsTheRing) {
    DelayRig rig;
    test::setAndNotify(rig.delay, DelayLine::InterpolationParameter, 9.0f);
    EXPECT_EQ(rig.delay.getInterpolation(), 5);
    test::setAndNotify(rig.delay, DelayLine::InterpolationParameter, -3.0f);
    EXPECT_EQ(rig.delay.getInterpolation(), 0);
    rig.graph.link(rig.source, 1, rig.delay, 1);
    rig.source.hold(1, 32.0f);
    rig.source.hold(0, 1.0f);
    rig.run();
    {
        EngineLockGuard guard;
        rig.delay.resetState();
    }
    rig.source.hold(0, 0.0f);
    for (float y : rig.run()) EXPECT_EQ(y, 0.0f);
}

// --- Convolver -----------------------------------------------------------------------------------------------

TEST(TimeDomainConvolver, ConvolvesLinkedHalvesAndIsSilentWithAnInputUnlinked) {
    // a is 1 to 64 and b is a unit impulse. With only the first input linked, both outputs are
    // silent. Once the second is linked and both are replayed, output 1 equals a for the first 32
    // samples and is 0 after, while output 2 stays 0.
    TestGraph graph(64);
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    TimeDomainConvolver& convolver = graph.add<TimeDomainConvolver>();
    std::vector<float> a(64), b(64, 0.0f);
    for (int i = 0; i < 64; ++i) a[i] = static_cast<float>(i + 1);
    b[0] = 1.0f;
    source.play(0, a, 5.0f);
    source.play(1, b, 0.0f);
    graph.link(source, 0, convolver, 0);
    auto out = test::render(graph, convolver, 1);
    for (float y : out[0]) EXPECT_EQ(y, 0.0f);  // input 1 unlinked: silence
    graph.link(source, 1, convolver, 1);
    source.play(0, a, 5.0f);
    source.play(1, b, 0.0f);
    out = test::render(graph, convolver, 1);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(out[0][i], i < 32 ? a[i] : 0.0f) << i;
        EXPECT_EQ(out[1][i], 0.0f) << i;
    }
}

// --- Deconcrisseur and stereo squeezer -----------------------------------------------------------------------

TEST(Deconcrisseur, DefaultsQuantiseEverySampleToTheThousandTwentyFourth) {
    // By default nothing is held and there are 1024 steps. 0.3 × 1024 is 307.2, which comes out as
    // 307/1024, while −1 is already on the grid and stays −1.
    TestGraph graph(64);
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    Deconcrisseur& reducer = graph.add<Deconcrisseur>();
    graph.link(source, 0, reducer, 0);
    graph.link(source, 1, reducer, 1);
    EXPECT_EQ(reducer.getHoldLength(), 0);
    EXPECT_EQ(reducer.getSteps(), 1024);
    source.hold(0, 0.3f);
    source.hold(1, -1.0f);
    const auto out = test::render(graph, reducer, 1);
    EXPECT_EQ(out[0][0], 307.0f / 1024.0f);
    EXPECT_EQ(out[1][5], -1.0f);
}

// Parameters of 0.5 give a hold of 50 samples and 32 steps. The input i/32 already lies on that
// grid, so only the holding shows.
TEST(Deconcrisseur, ParametersSetTheHoldAndTheSteps) {
    TestGraph graph(64);
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    Deconcrisseur& reducer = graph.add<Deconcrisseur>();
    graph.link(source, 0, reducer, 0);
    test::setAndNotify(reducer, Deconcrisseur::SampleRateParameter, 0.5f);
    test::setAndNotify(reducer, Deconcrisseur::BitDepthParameter, 0.5f);
    EXPECT_EQ(reducer.getHoldLength(), 50);
    EXPECT_EQ(reducer.getSteps(), 32);
    std::vector<float> input(192);
    for (int i = 0; i < 192; ++i) input[i] = static_cast<float>(i) / 32.0f;
    source.play(0, input);
    const auto out = test::render(graph, reducer, 3)[0];
    // The pair is held 50 samples after the one it was taken on: taken at 50, 101 and 152.
    EXPECT_EQ(out[49], 0.0f);
    EXPECT_EQ(out[50], 50.0f / 32.0f);
    EXPECT_EQ(out[100], 50.0f / 32.0f);
    EXPECT_EQ(out[101], 101.0f / 32.0f);
    EXPECT_EQ(out[152], 152.0f / 32.0f);
    EXPECT_EQ(out[191], 152.0f / 32.0f);
}

// Width 1 passes both sides unchanged. Width 0.5 gives 0.625 and −0.125, and width 0 gives 0.25 on
// both sides. All three checks fit weights of (1 + width)/2 for a channel's own side and (1 −
// width)/2 for the other.
TEST(StereoSqueezer, WidthMixesTheSides) {
    TestGraph graph(64);
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    StereoSqueezer& squeezer = graph.add<StereoSqueezer>();
    graph.link(source, 0, squeezer, 0);
    graph.link(source, 1, squeezer, 1);
    source.hold(0, 1.0f);
    source.hold(1, -0.5f);
    auto out = test::render(graph, squeezer, 1);
    EXPECT_EQ(out[0][0], 1.0f);
    EXPECT_EQ(out[1][0], -0.5f);
    test::setAndNotify(squeezer, StereoSqueezer::WidthParameter, 0.5f);
    out = test::render(graph, squeezer, 1);
    EXPECT_EQ(out[0][0], 0.75f * 1.0f + 0.25f * -0.5f);
    EXPECT_EQ(out[1][0], 0.75f * -0.5f + 0.25f * 1.0f);
    test::setAndNotify(squeezer, StereoSqueezer::WidthParameter, 0.0f);
    out = test::render(graph, squeezer, 1);
    EXPECT_EQ(out[0][63], 0.25f);
    EXPECT_EQ(out[1][63], 0.25f);
}

}  // namespace
}  // namespace sarnox
