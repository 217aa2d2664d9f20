// Tests of MIDI to value: the smoothing, controller and notes modes, channels, learning, and the shortest smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "midi/MIDIToValue.h"
#include "midi/MidiModuleRig.h"
#include "support/MidiTestEvents.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

using test::controllerAt;
using test::noteOff;
using test::noteOn;

// Rig whose output 0 is read block by block; with the default 64-sample blocks at 44100 Hz, 22050
// samples (500 ms) span a little over 344 blocks.
struct ValueRig : test::MidiModuleRig<MIDIToValue> {
    explicit ValueRig(int blockSize = 64) : MidiModuleRig(blockSize) {}
    /// The output of one block with these events.
    std::vector<float> run(const MidiEventList& events = {}) { return block(events)[0]; }
    /// Several blocks without MIDI, in a row.
    std::vector<float> runQuiet(int blocks) {
        // Appends each quiet block's samples in order, so index i of the result is sample i
        // counted from the first of these blocks.
        std::vector<float> all;
        for (int b = 0; b < blocks; ++b) {
            const auto out = run();
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }
    // Reads a parameter as a float, so Boolean parameters come back as 0 or 1 and channel choices
    // as their 0-based index.
    float parameter(int id) {
        float value = 0.0f;
        module.getParameter(id)->getFloat(value);
        return value;
    }
};

/// The smoother run by hand: n steps toward target from start.
float smoothed(float start, float target, float c, int n) {
    // One-pole step y = (1 - c) * target + c * y, repeated n times; from 0 toward 1 one step gives
    // 1 - c, and after k steps 1 - c^k.
    float y = start;
    for (int i = 0; i < n; ++i) y = (1.0f - c) * target + c * y;
    return y;
}

TEST(MIDIToValue, IsNamedWithItsChannelsAndParameters) {
    ValueRig rig;
    MIDIToValue& m = rig.module;
    EXPECT_EQ(m.getType(), "com.sarnox.MIDIToValue");
    EXPECT_EQ(m.getNamePrefix(), "MIDI To Value");
    ASSERT_EQ(m.getInputChannels().size(), 1u);
    EXPECT_EQ(m.getInputChannels()[0].type, ChannelType::Midi);
    ASSERT_EQ(m.getOutputChannels().size(), 1u);
    EXPECT_EQ(m.getOutputChannels()[0].longName, "Value Output [0, 1]");
    struct Row {
        int id;
        const char* name;
        ParameterType type;
        float value;
    };
    // Ids 0 to 4 in order with their defaults; only Smoothing starts away from 0, at 500 ms.
    const Row rows[] = {{0, "CC #", ParameterType::Real, 0.0f},
                        {1, "Use Notes", ParameterType::Boolean, 0.0f},
                        {2, "Channel #", ParameterType::Real, 0.0f},
                        {3, "Smoothing", ParameterType::Real, 500.0f},
                        {4, "Learn", ParameterType::Boolean, 0.0f}};
    for (const Row& row : rows) {
        Parameter* p = m.getParameter(row.id);
        ASSERT_NE(p, nullptr) << row.name;
        EXPECT_EQ(p->getName(), row.name);
        EXPECT_EQ(p->getType(), row.type) << row.name;
        EXPECT_EQ(rig.parameter(row.id), row.value) << row.name;
        EXPECT_TRUE(p->isLinkable()) << row.name;
    }
    // Controller choices are the labels "0" to "127", one per index.
    const auto& controllers = m.getParameter(0)->getChoices();
    ASSERT_EQ(controllers.size(), 128u);
    EXPECT_EQ(controllers[0], "0");
    EXPECT_EQ(controllers[127], "127");
    // Channel choices are labelled from 1, so value 0 is shown as "1" and value 15 as "16".
    const auto& channels = m.getParameter(2)->getChoices();
    ASSERT_EQ(channels.size(), 16u);
    EXPECT_EQ(channels[0], "1");
    EXPECT_EQ(channels[15], "16");
    Parameter* smoothing = m.getParameter(3);
    EXPECT_EQ(smoothing->getMin(), 1.0f);
    EXPECT_EQ(smoothing->getMax(), 1000.0f);
    EXPECT_EQ(smoothing->getUnit(), "ms");
}

TEST(MIDIToValue, ControllerDrivesTheOutputAtTheSmoothingRate) {
    ValueRig rig;
    // At 500 ms and 44100 Hz the coefficient is 0.01^(1 / 22050) ≈ 0.99979117, so 1 % of any
    // distance is left after 22050 samples.
    EXPECT_FLOAT_EQ(rig.module.getCoefficient(), 0.99979117f);
    test::setAndNotify(rig.module, MIDIToValue::ControllerParameter, 7.0f);
    std::vector<float> out = rig.run({controllerAt(7, 127, 0)});
    const float c = rig.module.getCoefficient();
    // The first sample after a jump from 0 to target 1 is one smoother step: (1 - c) * 1 + c * 0.
    EXPECT_FLOAT_EQ(out[0], 1.0f - c);
    // 345 quiet blocks of 64 add 22080 samples, enough that index 22049, the 22050th sample,
    // exists.
    const auto more = rig.runQuiet(22050 / 64 + 1);
    out.insert(out.end(), more.begin(), more.end());
    // 1 - c^22050 = 1 - 0.01 = 0.99.
    EXPECT_NEAR(out[22049], 0.99f, 1e-4f);  // 1 % of the distance left after 500 ms
    EXPECT_FLOAT_EQ(out[100], smoothed(0.0f, 1.0f, c, 101));
    // Every sample is strictly above the one before while the output approaches 1.
    for (std::size_t i = 1; i < out.size(); ++i) ASSERT_GT(out[i], out[i - 1]) << i;
}

TEST(MIDIToValue, OnlyTheChosenControllerOnTheChosenChannelCounts) {
    ValueRig rig;
    test::setAndNotify(rig.module, MIDIToValue::ControllerParameter, 7.0f);
    // 1 ms smoothing, so any accepted event would move the output visibly within the block.
    test::setAndNotify(rig.module, MIDIToValue::SmoothingParameter, 1.0f);
    // Channel 2, another controller, and notes change nothing.
    auto out = rig.run({controllerAt(7, 127, 0, 1), controllerAt(8, 127, 0), noteOn(60, 100, 0)});
    for (float y : out) EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(rig.module.getTarget(), 0.0f);
    // Channel value 1 selects the second channel, the one the first event used.
    test::setAndNotify(rig.module, MIDIToValue::ChannelParameter, 1.0f);
    rig.run({controllerAt(7, 127, 0, 1)});
    EXPECT_FLOAT_EQ(rig.module.getTarget(), 1.0f);
}

TEST(MIDIToValue, NotesModeTakesTheNoteNumbersOfNoteOns) {
    ValueRig rig;
    rig.module.setParameterBool(MIDIToValue::UseNotesParameter, true);
    rig.module.notifyParameterChanged(MIDIToValue::UseNotesParameter);
    rig.run({noteOn(64, 100, 0)});
    // The target is the note number scaled by 1/127: 64 / 127 ≈ 0.5039.
    EXPECT_FLOAT_EQ(rig.module.getTarget(), 64.0f * (1.0f / 127.0f));
    EXPECT_NEAR(rig.module.getTarget(), 0.5039f, 1e-4f);
    // A note-on with velocity 0, a note-off and a controller change all leave the notes-mode
    // target unchanged.
    rig.run({noteOn(90, 0, 0), noteOff(100, 5), controllerAt(0, 127, 6)});
    EXPECT_FLOAT_EQ(rig.module.getTarget(), 64.0f / 127.0f);

    // Leaving notes mode drops the target to 0: the output falls at the smoothing rate.
    const float before = rig.run().back();
    rig.module.setParameterBool(MIDIToValue::UseNotesParameter, false);
    rig.module.notifyParameterChanged(MIDIToValue::UseNotesParameter);
    const auto out = rig.run();
    EXPECT_EQ(rig.module.getTarget(), 0.0f);
    // With target 0 the first step is (1 - c) * 0 + c * before = c * before.
    EXPECT_FLOAT_EQ(out[0], rig.module.getCoefficient() * before);
    EXPECT_LT(out.back(), out.front());
}

TEST(MIDIToValue, EachTargetTakesOverFromThePreviousEventsOffset) {
    ValueRig rig(256);
    // Smoothing of 2 ms gives c = 0.01^(1 / 88.2), fast enough for the two segments to differ
    // clearly within one 256-sample block.
    test::setAndNotify(rig.module, MIDIToValue::SmoothingParameter, 2.0f);
    rig.run({controllerAt(0, 64, 0)});
    rig.run();
    const float start = rig.run().back();
    const float c = rig.module.getCoefficient();
    // Value 0 at offset 100, then 127 at offset 200; the earlier blocks left the output heading
    // toward 64 / 127.
    const auto out = rig.run({controllerAt(0, 0, 100), controllerAt(0, 127, 200)});
    // Samples 0 to 99 move toward 0, samples 100 to the end toward 1.
    EXPECT_FLOAT_EQ(out[99], smoothed(start, 0.0f, c, 100));
    // Samples 100 to 255 are 156 steps toward 1, starting from the value at sample 99.
    EXPECT_FLOAT_EQ(out[255], smoothed(out[99], 1.0f, c, 156));
    EXPECT_LT(out[99], out[0]);
    EXPECT_GT(out[100], out[99]);
    // The last target persists into the next blocks.
    EXPECT_FLOAT_EQ(rig.run()[0], smoothed(out[255], 1.0f, c, 1));
}

TEST(MIDIToValue, LearnTakesTheNextControllerOrNoteOn) {
    ValueRig rig;
    test::setAndNotify(rig.module, MIDIToValue::ControllerParameter, 5.0f);
    // Sets and announces the Learn switch, as a user toggling it would.
    auto learn = [&rig] {
        rig.module.setParameterBool(MIDIToValue::LearnParameter, true);
        rig.module.notifyParameterChanged(MIDIToValue::LearnParameter);
    };

    // A pitch bend teaches nothing; learning stays on.
    learn();
    // Pitch wheel position 100 at offset 0 on channel index 3.
    rig.run({test::pitchWheel(100, 0, 3)});
    EXPECT_EQ(rig.parameter(MIDIToValue::LearnParameter), 1.0f);

    // A note-on on channel 10: notes mode on channel 10, the controller kept, learning off.
    rig.run({noteOn(64, 100, 3, 9), noteOn(80, 100, 4, 2)});
    EXPECT_EQ(rig.parameter(MIDIToValue::UseNotesParameter), 1.0f);
    EXPECT_EQ(rig.parameter(MIDIToValue::ChannelParameter), 9.0f);
    EXPECT_EQ(rig.parameter(MIDIToValue::LearnParameter), 0.0f);
    EXPECT_EQ(rig.parameter(MIDIToValue::ControllerParameter), 5.0f);
    // Index 9 is the channel labelled "10".
    EXPECT_EQ(rig.module.getParameter(MIDIToValue::ChannelParameter)->getChoices()[9], "10");
    EXPECT_FLOAT_EQ(rig.module.getTarget(), 64.0f / 127.0f);  // the learnt note counts; channel 3 does not

    // A control change: controller mode with its number and channel; the learnt value counts.
    learn();
    // Controller 74 at offset 0 is learnt with its channel index 4; controller 75 at offset 1 does
    // not match, so the target stays 127 / 127.
    rig.run({controllerAt(74, 127, 0, 4), controllerAt(75, 0, 1, 4)});
    EXPECT_EQ(rig.parameter(MIDIToValue::UseNotesParameter), 0.0f);
    EXPECT_EQ(rig.parameter(MIDIToValue::ControllerParameter), 74.0f);
    EXPECT_EQ(rig.parameter(MIDIToValue::ChannelParameter), 4.0f);
    EXPECT_EQ(rig.parameter(MIDIToValue::LearnParameter), 0.0f);
    EXPECT_FLOAT_EQ(rig.module.getTarget(), 1.0f);
}

TEST(MIDIToValue, LearntValuesReachLinkedParameters) {
    ValueRig rig;
    MIDIToValue& follower = rig.graph.add<MIDIToValue>();
    {
        EngineLockGuard lock;
        // The link is added under the engine lock; the follower's channel parameter follows the
        // module's.
        rig.module.addLinkLocked(MIDIToValue::ChannelParameter, follower.getParameter(MIDIToValue::ChannelParameter));
    }
    rig.module.setParameterBool(MIDIToValue::LearnParameter, true);
    rig.module.notifyParameterChanged(MIDIToValue::LearnParameter);
    // Learning a controller on channel index 6 must carry the channel value through the link.
    rig.run({controllerAt(1, 10, 0, 6)});
    float channel = 0.0f;
    follower.getParameter(MIDIToValue::ChannelParameter)->getFloat(channel);
    EXPECT_EQ(channel, 6.0f);
}

TEST(MIDIToValue, SmoothingNeverFallsBelowOneMillisecond) {
    // A link or a layout may set any value; shorter times would make the smoother diverge.
    const float oneMs = MIDIToValue::coefficientFor(1.0f, 44100.0f);
    // The 1 ms coefficient is 0.01^(1 / 44.1), the same formula with 44.1 samples per millisecond,
    // computed in long double.
    EXPECT_FLOAT_EQ(oneMs, static_cast<float>(std::pow(0.01L, 1.0L / 44.1L)));
    // Zero, negative, sub-millisecond and NaN times all give the 1 ms coefficient.
    for (float ms : {0.0f, -5.0f, 0.001f, NAN}) EXPECT_EQ(MIDIToValue::coefficientFor(ms, 44100.0f), oneMs) << ms;

    ValueRig rig;
    // A parameter value far below the range still yields the 1 ms coefficient and an output within
    // [0, 1].
    test::setAndNotify(rig.module, MIDIToValue::SmoothingParameter, -1000.0f);
    EXPECT_EQ(rig.module.getCoefficient(), oneMs);
    const auto out = rig.run({controllerAt(0, 127, 0)});
    for (float y : out) {
        EXPECT_GE(y, 0.0f);
        EXPECT_LE(y, 1.0f);
    }
}

TEST(MIDIToValue, ABlockWithEventsNeitherAllocatesNorLocks) {
    ValueRig rig;
    rig.module.setParameterBool(MIDIToValue::LearnParameter, true);
    rig.module.notifyParameterChanged(MIDIToValue::LearnParameter);
    // This quiet block runs before the watch starts, so only the blocks carrying events are
    // measured.
    rig.run();
    test::RealtimeWatch watch;
    // The first event at offset 0 is learnt, channel index 2 and controller 3 included, inside the
    // watched block.
    rig.run({controllerAt(3, 10, 0, 2), controllerAt(3, 100, 30, 2)});  // learns in the block
    // Values 0 to 60 and 0 to 30 on the learnt controller and channel, two per block at offsets 5
    // and 60.
    for (int b = 0; b < 4; ++b) rig.run({controllerAt(3, b * 20, 5, 2), controllerAt(3, b * 10, 60, 2)});
    EXPECT_TRUE(watch.clean());
    EXPECT_EQ(rig.parameter(MIDIToValue::ControllerParameter), 3.0f);
}

}  // namespace
}  // namespace sarnox
