// The note-number and note-velocity sinks: notes into parameter values, reset switches, links and note learn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ParameterPool.h"
#include "midi/MIDINoteNumberToParam.h"
#include "midi/MIDINoteVelocityToParams.h"
#include "midi/MidiSinkTestFixtures.h"
#include "support/MidiTestEvents.h"

namespace sarnox {
namespace {

using test::controller;
using test::noteOff;
using test::noteOn;
using test::parameterValue;
using test::SinkRig;
using test::TargetModule;

// Note numbers and velocities map onto 0..1 by 1/127: 127 gives 1.0 and 64 gives about 0.504.
constexpr float kScale = 1.0f / 127.0f;

// Sets parameter 0, the reset switch, and notifies the module as an editor would.
void switchReset(Gizmol& module, bool on) {
    module.setParameterBool(0, on);
    module.notifyParameterChanged(0);
}

// ---- Note number ----

TEST(MIDINoteNumberToParamTest, ShapeAndParameters) {
    // The number sink has one MIDI input and no outputs, and writes its result only into its Value
    // parameter.
    SinkRig<MIDINoteNumberToParam> rig;
    MIDINoteNumberToParam& sink = rig.sink;
    EXPECT_EQ(sink.getType(), "com.sarnox.MIDINoteNumberToParam");
    EXPECT_EQ(sink.getNamePrefix(), "MIDI Note Number To Param");
    EXPECT_EQ(sink.getGuiKind(), GuiKind::Generic);
    EXPECT_EQ(sink.getChannelCounts().midiIn, 1u);
    EXPECT_TRUE(sink.getOutputChannels().empty());

    Parameter* reset = sink.getParameter(MIDINoteNumberToParam::ResetParameter);
    EXPECT_EQ(reset->getName(), "Reset to 0 when no note on");
    EXPECT_EQ(reset->getType(), ParameterType::Boolean);
    EXPECT_EQ(reset->getWidget(), ParameterWidget::Checkbox);
    EXPECT_TRUE(reset->isLinkable());
    Parameter* value = sink.getParameter(MIDINoteNumberToParam::ValueParameter);
    EXPECT_EQ(value->getName(), "Value");
    EXPECT_EQ(value->getWidget(), ParameterWidget::NoGui);
    EXPECT_EQ(value->getPrecision(), 3);
    EXPECT_EQ(value->getMax(), 1.0f);
    EXPECT_TRUE(value->isLinkable());
    EXPECT_FALSE(value->isSaveable());
}

TEST(MIDINoteNumberToParamTest, NoteOnsSetTheValueOnEveryChannel) {
    SinkRig<MIDINoteNumberToParam> rig;
    // Each note-on sets Value to note/127 whatever its velocity or channel: 127 on channel 15
    // gives 1.0, and 0 gives 0.
    const std::vector<std::pair<MidiEvent, float>> cases = {
        {noteOn(60, 100), 60.0f * kScale},
        {noteOn(127, 1, 0, 15), 1.0f},
        {noteOn(0, 100, 0, 3), 0.0f},
        {noteOn(64, 100), 64.0f * kScale},
    };
    for (const auto& [event, expected] : cases) {
        rig.block({event});
        EXPECT_EQ(parameterValue(rig.sink, MIDINoteNumberToParam::ValueParameter), expected);
    }
    // The worked value for note 60 is 60/127 ≈ 0.472441.
    EXPECT_NEAR(60.0f * kScale, 0.472441f, 1e-6f);

    // Note-offs (without reset), controllers, pitch wheel and note-ons of velocity 0 change nothing.
    MidiEvent pitchBend = controller(1, 2);
    // Reuses a controller event as pitch bend by replacing its status with 0xE0.
    pitchBend.status = 0xE0;
    rig.block({noteOff(64), noteOn(10, 0), controller(7, 100), pitchBend});
    // Value is still 64/127 from the last note-on in the previous loop.
    EXPECT_EQ(parameterValue(rig.sink, MIDINoteNumberToParam::ValueParameter), 64.0f * kScale);
}

TEST(MIDINoteNumberToParamTest, ResetSwitchZeroesOnEveryNoteOffAndTheTargetFollows) {
    // The shared parameter pool is released both before and after the link this case makes.
    ParameterPool::release();
    SinkRig<MIDINoteNumberToParam> rig;
    TargetModule& target = rig.graph.add<TargetModule>();
    // Links Value to the target parameter. The expected values show the target spanning 0..200 for
    // Value's 0..1.
    ASSERT_TRUE(ParameterPool::instance().link(rig.sink.getParameter(MIDINoteNumberToParam::ValueParameter),
                                               &target.target()));
    switchReset(rig.sink, true);
    EXPECT_TRUE(rig.sink.resetsOnNoteOff());

    rig.block({noteOn(60), noteOn(64)});
    EXPECT_NEAR(target.value(), 200.0f * 64.0f / 127.0f, 1e-3f);
    // With reset on, any note-off zeroes Value, even while another note (64) is still held, and
    // the linked target follows.
    rig.block({noteOff(60)});  // 64 is still held
    EXPECT_EQ(parameterValue(rig.sink, MIDINoteNumberToParam::ValueParameter), 0.0f);
    EXPECT_EQ(target.value(), 0.0f);
    // Note 127 sets Value, then the velocity-0 note-on of 5 in the same block zeroes it again.
    rig.block({noteOn(127), noteOn(5, 0)});  // a note-on of velocity 0 is a note-off
    EXPECT_EQ(parameterValue(rig.sink, MIDINoteNumberToParam::ValueParameter), 0.0f);
    ParameterPool::release();
}

// ---- Note velocity ----

TEST(MIDINoteVelocityToParamsTest, ShapeAndNoteParameters) {
    SinkRig<MIDINoteVelocityToParams> rig;
    MIDINoteVelocityToParams& sink = rig.sink;
    EXPECT_EQ(sink.getType(), "com.sarnox.MIDINoteVelocityToParams");
    EXPECT_EQ(sink.getNamePrefix(), "MIDI Note Velocity To Params");
    EXPECT_EQ(sink.getGuiKind(), GuiKind::Generic);
    // With id offset 1, note n's velocity parameter has id n + 1. Id 0 is the reset switch and ids
    // stop at 128.
    EXPECT_EQ(sink.getIdOffset(), 1);
    EXPECT_EQ(sink.getParameter(0)->getName(), "Reset to 0 on Note Off Message");
    EXPECT_EQ(sink.getParameter(0)->getWidget(), ParameterWidget::Checkbox);
    EXPECT_EQ(sink.getParameter(129), nullptr) << "no controller parameters";

    const std::vector<std::pair<int, std::string>> names = {
        {0, "Note_000 C0"}, {60, "Note_060 C5"}, {69, "Note_069 A5"}, {127, "Note_127 G10"}};
    // Names give the note as three digits, then its name, with octaves counted so that 60 is C5.
    for (const auto& [note, name] : names) EXPECT_EQ(sink.getParameter(note + 1)->getName(), name);
    for (int id = 1; id <= 128; ++id) {
        Parameter* parameter = sink.getParameter(id);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getWidget(), ParameterWidget::NoGui);
        EXPECT_EQ(parameter->getPrecision(), 0);
        EXPECT_EQ(parameter->getMax(), 1.0f);
        EXPECT_TRUE(parameter->isLinkable());
        EXPECT_FALSE(parameter->isSaveable());
    }
}

TEST(MIDINoteVelocityToParamsTest, VelocitiesSetTheirNotesAndNoteOffsOnlyResetWhenSwitchedOn) {
    ParameterPool::release();
    SinkRig<MIDINoteVelocityToParams> rig;
    TargetModule& target = rig.graph.add<TargetModule>();
    // Id 61 is note 60's parameter, so only note 60 drives the target.
    ASSERT_TRUE(ParameterPool::instance().link(rig.sink.getParameter(61), &target.target()));

    // Velocity 127 on channel 9 gives 1.0 for note 60, and velocity 64 gives 64/127 for note 62.
    rig.block({noteOn(60, 127, 0, 9), noteOn(62, 64)});
    EXPECT_EQ(parameterValue(rig.sink, 61), 1.0f);
    EXPECT_EQ(parameterValue(rig.sink, 63), 64.0f * kScale);
    // The single notification comes from note 60. Note 62's parameter is not linked.
    EXPECT_EQ(target.notifications, 1);
    EXPECT_FLOAT_EQ(target.value(), 200.0f);

    // With reset off, neither note-offs nor velocity-0 note-ons change values, and the target is
    // not notified.
    rig.block({noteOff(60), noteOn(62, 0)});
    EXPECT_EQ(parameterValue(rig.sink, 61), 1.0f) << "note-offs keep the last velocity";
    EXPECT_EQ(parameterValue(rig.sink, 63), 64.0f * kScale);
    EXPECT_EQ(target.notifications, 1);

    switchReset(rig.sink, true);
    // With reset on, both the note-off and the velocity-0 note-on zero their notes' values, and
    // the target follows to 0.
    rig.block({noteOff(60), noteOn(62, 0)});
    EXPECT_EQ(parameterValue(rig.sink, 61), 0.0f);
    EXPECT_EQ(parameterValue(rig.sink, 63), 0.0f);
    EXPECT_EQ(target.value(), 0.0f);

    rig.block({controller(60, 127)});
    EXPECT_EQ(parameterValue(rig.sink, 61), 0.0f) << "controllers change nothing";
    ParameterPool::release();
}

// Learning looks only at the first event of a block, and only a note-on there is learned.
TEST(MIDINoteVelocityToParamsTest, LearnTakesTheNoteOnThatOpensABlock) {
    SinkRig<MIDINoteVelocityToParams> rig;
    MIDINoteVelocityToParams& sink = rig.sink;
    Parameter* learned = nullptr;
    EXPECT_FALSE(sink.pollLearnedParameter(learned));

    // The controller opens this block, so the note-on after it is ignored for learning.
    rig.block({controller(7, 1), noteOn(64)});
    EXPECT_EQ(sink.getLearnedId(), -1) << "a block opened by a controller learns nothing";
    rig.block({noteOff(64), noteOn(65)});
    EXPECT_EQ(sink.getLearnedId(), -1) << "nor one opened by a note-off";
    // Note 64 opens the block, so parameter id 65 is learned. The controller after it does not
    // matter.
    rig.block({noteOn(64, 90), controller(7, 1)});
    EXPECT_EQ(sink.getLearnedId(), 65);
    // Polling hands out the learned parameter, which is the sink's own parameter for note 64.
    ASSERT_TRUE(sink.pollLearnedParameter(learned));
    EXPECT_EQ(learned, sink.getParameter(65));
    EXPECT_EQ(learned->getName(), "Note_064 E5");
}

}  // namespace
}  // namespace sarnox
