// Tests of the trigger, trigger clock, counter and sync extractor modules, with and without a tempo source.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/SyncInfo.h"
#include "engine/SyncSource.h"
#include "modules/Counter.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/SyncExtractor.h"
#include "modules/Trigger.h"
#include "modules/TriggerClock.h"

namespace sarnox {
namespace {

using test::block;
using test::ScriptedSource;
using test::TestGraph;

/// A tempo source that publishes whatever the test put in `next` at each tick.
class TempoSource : public SyncSource {
public:
    // A fixed owner id, so the tempo source reports the same identity in every rig.
    const std::string& getOwnerId() const override { return ownerId_; }
    // Copies the values the test left in `next` into the published sync info before the base tick
    // runs, so a single tick publishes exactly what the test prepared.
    void tick() override {
        getOwnSyncInfo() = next;
        SyncSource::tick();
    }
    // Written by the tests, field by field, before run(); its values reach the module only at the
    // next tick.
    SyncInfo next;

private:
    std::string ownerId_ = "UID_tempo";
};

/// A module with its sample inputs fed by one scripted source, optionally following a tempo source.
template <typename Module>
struct TriggerRig {
    TestGraph graph{block};
    Module& module;
    ScriptedSource& source;
    TempoSource tempo;  // destroyed first: the module hears that it is gone

    // Members are initialised in declaration order, so the module is added before the source, and
    // the source can be sized from the module's inputs; the extra channel gives a module with no
    // inputs (the Trigger) a source with one channel.
    TriggerRig()
        : module(graph.add<Module>()),
          source(graph.add<ScriptedSource>(static_cast<int>(module.getInputChannels().size()) + 1)) {
        // Source channel k feeds module input k, so a test scripts input k through `source`
        // channel k.
        for (std::size_t k = 0; k < module.getInputChannels().size(); ++k)
            graph.link(source, static_cast<std::uint16_t>(k), module, static_cast<std::uint16_t>(k));
    }
    // Both steps are needed: run() ticks the tempo only when the module has a sync source, and the
    // listener registration lets the module hear the tempo source.
    void follow() {
        module.setSyncSource(&tempo);
        tempo.addListener(&module);
    }
    /// One block: the tempo source ticks (when followed), then every output is pulled.
    std::vector<std::vector<float>> run() {
        // An unfollowed rig never ticks, so its module sees no tempo information at all.
        if (module.getSyncSource()) {
            // The tick happens under the block lock; the check fails the test if the guard did not
            // get it.
            BlockLockGuard lock;
            EXPECT_TRUE(lock.ownsLock());
            tempo.tick();
        }
        // One block of every output channel, indexed by output, then by sample.
        return test::render(graph, module, 1);
    }
    /// Output 0 over several blocks.
    std::vector<float> run(int blocks) {
        // The blocks of output 0 are laid end to end, so with 64-sample blocks an index of 70 is
        // sample 6 of the second block.
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b) {
            const auto one = run()[0];
            out.insert(out.end(), one.begin(), one.end());
        }
        return out;
    }
};

/// The indices of the samples equal to 1.0.
std::vector<int> pulses(const std::vector<float>& samples) {
    // Every sample must be exactly 0 or 1; anything else fails the test and is not reported as a
    // pulse.
    std::vector<int> at;
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        if (samples[i] == 1.0f) at.push_back(i);
        else EXPECT_EQ(samples[i], 0.0f) << "sample " << i;
    }
    return at;
}

TEST(Trigger, IsNamedWithItsParametersAndFollowsATempoSource) {
    TriggerRig<Trigger> rig;
    Trigger& trigger = rig.module;
    EXPECT_EQ(trigger.getType(), "com.sarnox.Trigger");
    EXPECT_EQ(trigger.getNamePrefix(), "Trigger");
    EXPECT_TRUE(trigger.getInputChannels().empty());
    ASSERT_EQ(trigger.getOutputChannels().size(), 1u);
    EXPECT_EQ(trigger.getOutputChannels()[0].longName, "Trigger Output");
    EXPECT_TRUE(trigger.hasCapability(GizmolCapability::FollowsTempo | GizmolCapability::MidiLearn |
                                      GizmolCapability::ProcessingMode));
    // The choice index is the mode value the later tests set: 0 manual, 1 play signal, 2 bar
    // start.
    Parameter* mode = trigger.getParameter(Trigger::TriggerAtParameter);
    EXPECT_EQ(mode->getName(), "Trigger at");
    EXPECT_EQ(mode->getChoices(),
              (std::vector<std::string>{"Manual only", "Play signal", "Start of each mesure"}));
    Parameter* button = trigger.getParameter(Trigger::SendTriggerParameter);
    EXPECT_EQ(button->getName(), "Send Trigger");
    EXPECT_EQ(button->getWidget(), ParameterWidget::Button);
    EXPECT_TRUE(button->isLinkable());
}

// Two quiet blocks, then a press: across the next three blocks only index 0 pulses, so the press
// fires once, at the start of the first block after it, and is not repeated.
TEST(Trigger, TheButtonGivesOnePulseAtTheStartOfTheNextBlock) {
    TriggerRig<Trigger> rig;
    EXPECT_EQ(pulses(rig.run(2)), std::vector<int>{});
    test::setAndNotify(rig.module, Trigger::SendTriggerParameter, 1.0f);
    EXPECT_EQ(pulses(rig.run(3)), std::vector<int>{0});
}

// Mode 0 (manual only) never pulses; mode 1 pulses at sample 0 after each resetState, here twice
// on the same rig.
TEST(Trigger, PlaySignalFiresEachTimeProcessingStarts) {
    for (int mode : {0, 1}) {
        TriggerRig<Trigger> rig;
        test::setAndNotify(rig.module, Trigger::TriggerAtParameter, static_cast<float>(mode));
        for (int start = 0; start < 2; ++start) {
            {
                // resetState is called under the engine lock.
                EngineLockGuard lock;
                rig.module.resetState();
            }
            EXPECT_EQ(pulses(rig.run(2)), mode == 1 ? std::vector<int>{0} : std::vector<int>{}) << mode;
        }
    }
}

// With 64-sample blocks, a bar start 0 to 63 samples ahead pulses at that sample; 64 or more is in
// a later block and a negative distance gives none.
TEST(Trigger, BarStartsPulseWhereTheTempoSourcePutsThem) {
    struct Case {
        int samplesToNextBar;
        std::vector<int> pulses;
    };
    for (const Case& c : {Case{10, {10}}, Case{0, {0}}, Case{63, {63}}, Case{64, {}}, Case{500, {}}, Case{-3, {}}}) {
        TriggerRig<Trigger> rig;
        test::setAndNotify(rig.module, Trigger::TriggerAtParameter, 2.0f);
        rig.follow();
        rig.tempo.next.samplesToNextBar = c.samplesToNextBar;
        EXPECT_EQ(pulses(rig.run(1)), c.pulses) << c.samplesToNextBar;
    }
}

// In bar mode with no tempo source the pending press is not fired, and switching back to manual
// mode in the next block does not fire it late.
TEST(Trigger, WithoutTempoInformationBarModeDropsAPendingPulse) {
    TriggerRig<Trigger> rig;
    test::setAndNotify(rig.module, Trigger::TriggerAtParameter, 2.0f);
    test::setAndNotify(rig.module, Trigger::SendTriggerParameter, 1.0f);
    EXPECT_EQ(pulses(rig.run(1)), std::vector<int>{});
    test::setAndNotify(rig.module, Trigger::TriggerAtParameter, 0.0f);
    EXPECT_EQ(pulses(rig.run(1)), std::vector<int>{});  // not kept for later either
}

/// A running trigger clock.
struct ClockRig : TriggerRig<TriggerClock> {
    // Active is set and notified, so every clock rig runs from its first block.
    ClockRig() {
        module.setParameterBool(TriggerClock::ActiveParameter, true);
        module.notifyParameterChanged(TriggerClock::ActiveParameter);
    }
};

TEST(TriggerClock, IsNamedWithItsParameter) {
    TriggerRig<TriggerClock> rig;
    EXPECT_EQ(rig.module.getType(), "com.sarnox.TriggerClock");
    EXPECT_EQ(rig.module.getNamePrefix(), "TriggerClock");
    EXPECT_EQ(rig.module.getInputChannels()[0].longName, "# of samples between triggers");
    EXPECT_EQ(rig.module.getInputChannels()[1].longName, "Reset Clock");
    EXPECT_EQ(rig.module.getOutputChannels()[0].longName, "Trigger Output");
    Parameter* active = rig.module.getParameter(TriggerClock::ActiveParameter);
    EXPECT_EQ(active->getName(), "Active");
    EXPECT_EQ(active->getType(), ParameterType::Boolean);
    EXPECT_EQ(active->getWidget(), ParameterWidget::Checkbox);
    EXPECT_FALSE(rig.module.isRunning());
}

// The period is the interval's magnitude rounded, so the cases cover sign, halves and the smallest
// values.
TEST(TriggerClock, PulsesEveryNSamplesAfterAReset) {
    struct Case {
        float interval;
        int period;
    };
    // Rounded to the nearest whole number, halves upward; 0 and 1 pulse on every sample.
    for (const Case& c : {Case{4.0f, 4}, Case{-4.0f, 4}, Case{2.5f, 3}, Case{1.5f, 2}, Case{3.4f, 3}, Case{1.0f, 1},
                          Case{0.0f, 1}}) {
        ClockRig rig;
        rig.source.hold(0, c.interval);
        // A reset at the first sample starts the count there, so the first pulse comes at period -
        // 1.
        rig.source.play(1, {1.0f});
        std::vector<int> expected;
        // For period 3 (interval 2.5) this gives 2, 5, 8, ... up to the last sample of three
        // blocks.
        for (int i = c.period - 1; i < 3 * block; i += c.period) expected.push_back(i);
        EXPECT_EQ(pulses(rig.run(3)), expected) << c.interval;
    }
}

// The interval is 4 for samples 0 to 9, then 2: pulses at 3 and 7 use 4, the pulse at 7 reads 4
// again and gives 11, and the pulse at 11 reads 2 and gives 13.
TEST(TriggerClock, ReadsTheIntervalAgainAtEveryPulse) {
    ClockRig rig;
    std::vector<float> interval(block, 2.0f);
    for (int i = 0; i < 10; ++i) interval[i] = 4.0f;
    rig.source.play(0, interval, 2.0f);
    rig.source.play(1, {1.0f});
    const auto at = pulses(rig.run(1));
    ASSERT_GE(at.size(), 4u);
    EXPECT_EQ(std::vector<int>(at.begin(), at.begin() + 4), (std::vector<int>{3, 7, 11, 13}));
}

// With an interval of 10 and no reset the first pulse would be at 9; the reset at sample 5
// restarts the count, so it comes at 14 and then every 10.
TEST(TriggerClock, RestartsOnResetActivationAndEngineStop) {
    ClockRig rig;
    rig.source.hold(0, 10.0f);
    std::vector<float> reset(block, 0.0f);
    reset[5] = 1.0f;
    reset[7] = 0.999f;  // not a reset
    rig.source.play(1, reset);
    EXPECT_EQ(pulses(rig.run(1)), (std::vector<int>{14, 24, 34, 44, 54}));
    // Stopping the engine restarts the countdown at the next block.
    {
        EngineLockGuard lock;
        // clearOutputs under the engine lock is how the tests stand for the engine stopping.
        rig.module.clearOutputs();
    }
    EXPECT_EQ(pulses(rig.run(1)), (std::vector<int>{9, 19, 29, 39, 49, 59}));
    // So does switching "Active" on again.
    rig.run(1);
    test::setAndNotify(rig.module, TriggerClock::ActiveParameter, 1.0f);
    EXPECT_EQ(pulses(rig.run(1)), (std::vector<int>{9, 19, 29, 39, 49, 59}));
}

// After Active goes off, each later block repeats the last active block sample for sample.
TEST(TriggerClock, WhileInactiveTheOutputKeepsTheLastBlock) {
    ClockRig rig;
    rig.source.hold(0, 5.0f);
    const auto last = rig.run()[0];
    test::setAndNotify(rig.module, TriggerClock::ActiveParameter, 0.0f);
    EXPECT_EQ(rig.run()[0], last);
    EXPECT_EQ(rig.run()[0], last);
}

// A NaN interval becomes 0, which pulses every sample; an infinite or hugely negative one is held
// at maxInterval.
TEST(TriggerClock, HugeAndNonFiniteIntervalsStayCounts) {
    EXPECT_EQ(TriggerClockKernel::interval(NAN), 0);
    EXPECT_EQ(TriggerClockKernel::interval(INFINITY), TriggerClockKernel::maxInterval);
    EXPECT_EQ(TriggerClockKernel::interval(-3e38f), TriggerClockKernel::maxInterval);
    ClockRig rig;
    rig.source.hold(0, NAN);
    // Every one of the 64 samples is a pulse.
    EXPECT_EQ(pulses(rig.run(1)).size(), static_cast<std::size_t>(block));
}

/// A counter with its bounds set as its editor sets them.
struct CounterRig : TriggerRig<Counter> {
    // The minimum is set before the maximum, and each is notified as the editor does.
    CounterRig(float minimum, float maximum) {
        test::setAndNotify(module, Counter::MinValueParameter, minimum);
        test::setAndNotify(module, Counter::MaxValueParameter, maximum);
    }
};

TEST(Counter, IsNamedWithItsParameters) {
    TriggerRig<Counter> rig;
    Counter& counter = rig.module;
    EXPECT_EQ(counter.getType(), "com.sarnox.Counter");
    EXPECT_EQ(counter.getNamePrefix(), "Counter");
    EXPECT_EQ(counter.getGuiKind(), GuiKind::Own);
    EXPECT_EQ(counter.getInputChannels()[0].longName, "Number of samples to increment at");
    EXPECT_EQ(counter.getInputChannels()[1].longName, "Reset Trigger Input");
    EXPECT_EQ(counter.getOutputChannels()[0].longName, "Counter Value");
    // The default bounds 1 and 16, checked for both parameters in id order.
    const char* names[] = {"Min Value", "Max Value"};
    const float values[] = {1.0f, 16.0f};
    for (int id = 0; id < 2; ++id) {
        Parameter* parameter = counter.getParameter(id);
        EXPECT_EQ(parameter->getName(), names[id]);
        float value = 0.0f;
        parameter->getFloat(value);
        EXPECT_EQ(value, values[id]);
        EXPECT_EQ(parameter->getWidget(), ParameterWidget::TextBox);
        EXPECT_FALSE(parameter->isLinkable());
        EXPECT_EQ(parameter->getPrecision(), 0);
        EXPECT_EQ(parameter->getMin(), -200000.0f);
        EXPECT_EQ(parameter->getMax(), 200000.0f);
    }
    // A new counter starts at 0 brought into its bounds, stepping every sample.
    EXPECT_EQ(counter.getKernel().count, 1);
    // A period of 1 steps on every sample until the period input says otherwise.
    EXPECT_EQ(counter.getKernel().period, 1);
}

// Period 2, bounds 1 to 3, a reset at sample 0: each value lasts two samples and after 3 the count
// goes back to 1.
TEST(Counter, StepsEveryPeriodAndWrapsToTheMinimum) {
    CounterRig rig(1.0f, 3.0f);
    rig.source.hold(0, 2.0f);
    rig.source.play(1, {1.0f});
    const auto out = rig.run(1);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 10),
              (std::vector<float>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2}));
}

// Only values strictly between 0.5 and 1.5 reset. At period 2 the count is 1, 1, 2, 2, 3, 3 from
// the reset at 0, so sample 5 reads 3 without a second reset and 1 with one.
TEST(Counter, AResetIsASampleRoundingToOne) {
    for (float reset : {1.0f, 1.4f, 0.6f, 1.5f, 0.5f, 2.0f}) {
        CounterRig rig(1.0f, 16.0f);
        rig.source.hold(0, 2.0f);
        std::vector<float> resets(block, 0.0f);
        resets[0] = 1.0f;
        resets[5] = reset;
        rig.source.play(1, resets);
        const bool counts = reset > 0.5f && reset < 1.5f;
        EXPECT_EQ(rig.run(1)[5], counts ? 1.0f : 3.0f) << reset;
    }
}

// Only the first sample of each block sets the period; a negative or NaN value keeps the last one,
// and 2.4 gives 2.
TEST(Counter, ThePeriodComesFromTheFirstSampleOfEachBlock) {
    CounterRig rig(0.0f, 1000.0f);
    std::vector<float> period(4 * block, 0.0f);
    period[0] = 8.0f;           // block 1: every 8 samples
    period[1] = 1.0f;           // not read
    period[block] = -3.0f;      // block 2: keeps 8
    period[2 * block] = NAN;    // block 3: keeps 8
    period[3 * block] = 2.4f;   // block 4: every 2 samples
    rig.source.play(0, period);
    rig.source.play(1, {1.0f});
    const auto out = rig.run(4);
    EXPECT_EQ(out[7], 0.0f);
    EXPECT_EQ(out[8], 1.0f);
    // With the minimum 0, three blocks at period 8 step at 8, 16, ..., 184, so the count reaches
    // 23 by sample 191.
    EXPECT_EQ(out[3 * block - 1], 23.0f);  // 192 samples of 8
    EXPECT_EQ(out[3 * block], 24.0f);
    EXPECT_EQ(out[3 * block + 2], 25.0f);
}

// Period 8 for the first block, then 1000 from the fill value, so the count stops at 8 and only
// the bound changes move it.
TEST(Counter, ChangedBoundsTakeTheCountAtOnce) {
    CounterRig rig(1.0f, 16.0f);
    std::vector<float> period(block, 8.0f);
    rig.source.play(0, period, 1000.0f);
    rig.source.play(1, {1.0f});
    EXPECT_EQ(rig.run(2).back(), 8.0f);
    test::setAndNotify(rig.module, Counter::MaxValueParameter, 5.0f);
    EXPECT_EQ(rig.run(1), std::vector<float>(block, 5.0f));
    // The minimum 7.4 is taken as 7; with the maximum 5 below it, the count stays 5.
    test::setAndNotify(rig.module, Counter::MinValueParameter, 7.4f);  // 7; the maximum 5 then wins
    EXPECT_EQ(rig.run(1), std::vector<float>(block, 5.0f));
    // The maximum is raised first, so the minimum 9 is valid and lifts the count from 5 to 9.
    test::setAndNotify(rig.module, Counter::MaxValueParameter, 20.0f);
    test::setAndNotify(rig.module, Counter::MinValueParameter, 9.0f);
    EXPECT_EQ(rig.run(1), std::vector<float>(block, 9.0f));
}

// From the starting count of 1, stepping on each of 64 samples ends the block at 65; neither
// clearOutputs nor resetState sends the count back, so the next block starts at 66.
TEST(Counter, TheCountSurvivesStoppingTheEngine) {
    CounterRig rig(1.0f, 100.0f);
    rig.source.hold(0, 1.0f);
    EXPECT_EQ(rig.run(1).back(), 65.0f);
    {
        EngineLockGuard lock;
        rig.module.clearOutputs();
        rig.module.resetState();
    }
    EXPECT_EQ(rig.run(1).front(), 66.0f);
}

TEST(SyncExtractor, IsNamedAndHasNothingToEdit) {
    TriggerRig<SyncExtractor> rig;
    SyncExtractor& extractor = rig.module;
    EXPECT_EQ(extractor.getType(), "com.sarnox.SyncExtractor");
    EXPECT_EQ(extractor.getNamePrefix(), "Sync Extractor");
    EXPECT_EQ(extractor.getGuiKind(), GuiKind::None);
    EXPECT_TRUE(extractor.hasCapability(GizmolCapability::FollowsTempo));
    EXPECT_TRUE(extractor.getInputChannels().empty());
    EXPECT_EQ(extractor.getParameter(0), nullptr);
    const char* names[] = {"Playing (1 or 0)",  "BPM", "Numerator", "Denominator", "Samples per beat",
                           "ppqPos (in 1 ppq)", "Last Bar Started at (in 1 ppq)", "Trigger on bar Start"};
    ASSERT_EQ(extractor.getOutputChannels().size(), 8u);
    // The eight outputs must carry these names in this order.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(extractor.getOutputChannels()[k].longName, names[k]);
}

TEST(SyncExtractor, WithoutATempoSourceGivesTheDefaults) {
    TriggerRig<SyncExtractor> rig;
    // 22050 samples per beat is 44100 * 60 / 120, the default tempo at the default rate.
    const float defaults[] = {0, 120, 4, 4, 22050, 0, 0, 0};
    EXPECT_EQ(rig.module.getDefaultSamplesPerBeat(), 22050.0f);
    const auto alone = rig.run();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(alone[k], std::vector<float>(block, defaults[k])) << "output " << k;
    // Following a source that has not ticked yet: no information either.
    rig.follow();
    // Rendered directly rather than through run(), so the followed tempo source never ticks.
    const auto waiting = test::render(rig.graph, rig.module, 1);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(waiting[k], std::vector<float>(block, defaults[k])) << "output " << k;
}

TEST(SyncExtractor, CarriesTheTempoSourcesValuesAndTheBarPulse) {
    struct Case {
        double tempo;
        bool playing;
        int samplesToNextBar;
        float samplesPerBeat;
        int pulseAt;  // -1: none
    };
    // Samples per beat is 44100 * 60 / tempo: 90 gives 29400 and 60 gives 44100; a tempo of 0
    // falls back to 22050.
    const Case cases[] = {
        {120.0, true, 10, 22050.0f, 10},
        {90.0, true, 0, 29400.0f, 0},
        {0.0, true, 63, 22050.0f, 63},  // a tempo of exactly 0 gives the default samples per beat
        {120.0, false, 64, 22050.0f, -1},  // a stopped transport still reports tempo and positions
        {60.0, true, 1000, 44100.0f, -1},
    };
    for (const Case& c : cases) {
        TriggerRig<SyncExtractor> rig;
        rig.follow();
        SyncInfo& info = rig.tempo.next;
        info.tempo = c.tempo;
        info.playing = c.playing;
        // Signature and positions are the same in every case; only tempo, transport and bar
        // distance vary.
        info.timeSigNumerator = 7;
        info.timeSigDenominator = 8;
        info.ppqPos = 13.5;
        info.barStartPos = 10.5;
        info.samplesToNextBar = c.samplesToNextBar;
        const auto out = rig.run();
        // The expected values of the first seven outputs; the eighth, the bar pulse, is checked on
        // its own below.
        const float expected[] = {c.playing ? 1.0f : 0.0f, static_cast<float>(c.tempo), 7, 8, c.samplesPerBeat,
                                  13.5f, 10.5f};
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(out[k], std::vector<float>(block, expected[k])) << "output " << k << " tempo " << c.tempo;
        std::vector<float> bar(block, 0.0f);
        if (c.pulseAt >= 0) bar[c.pulseAt] = 1.0f;
        EXPECT_EQ(out[7], bar) << c.samplesToNextBar;
    }
}

}  // namespace
}  // namespace sarnox
