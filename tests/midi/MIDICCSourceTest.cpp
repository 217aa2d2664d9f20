// The controller source: controller parameters, control changes into values and links, learn and the learn session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/ParameterPool.h"
#include "midi/MIDICCToParams.h"
#include "midi/MidiLearnSession.h"
#include "midi/MidiSinkTestFixtures.h"
#include "support/RecordingNotifier.h"

namespace sarnox {
namespace {

using test::controller;
using test::noteOn;
using test::parameterValue;
using test::SinkRig;
using test::TargetModule;

class MIDICCSourceTest : public ::testing::Test {
protected:
    // The pool is released before and after each test, so links made in one test cannot reach
    // another.
    void SetUp() override { ParameterPool::release(); }
    void TearDown() override { ParameterPool::release(); }

    SinkRig<MIDICCToParams> rig;
    MIDICCToParams& cc = rig.sink;
};

TEST_F(MIDICCSourceTest, ModuleShapeAndControllerParameters) {
    EXPECT_EQ(cc.getType(), "com.sarnox.MIDICCToParams");
    EXPECT_EQ(cc.getNamePrefix(), "MIDI CC To Params");
    EXPECT_EQ(cc.getGuiKind(), GuiKind::None);
    EXPECT_EQ(cc.getChannelCounts().midiIn, 1u);
    EXPECT_EQ(cc.getOutputChannels().size(), 0u);
    EXPECT_EQ(cc.getIdOffset(), 0);
    // Controllers fill ids 0 to 127; id 128 has no parameter.
    EXPECT_EQ(cc.getParameter(128), nullptr);
    for (int n = 0; n < 128; ++n) {
        Parameter* parameter = cc.getParameter(n);
        ASSERT_NE(parameter, nullptr) << n;
        EXPECT_EQ(parameter->getType(), ParameterType::Real);
        EXPECT_EQ(parameter->getWidget(), ParameterWidget::NoGui);
        EXPECT_TRUE(parameter->isLinkable());
        EXPECT_TRUE(parameter->isExportable());
        EXPECT_FALSE(parameter->isSaveable()) << "controller values are not written to layouts";
        EXPECT_EQ(parameter->getMin(), 0.0f);
        EXPECT_EQ(parameter->getMax(), 1.0f);
        EXPECT_EQ(parameter->getStep(), 0.1f);
        EXPECT_EQ(parameter->getPrecision(), 0);
        EXPECT_EQ(parameterValue(cc, n), 0.0f);
    }
}

TEST_F(MIDICCSourceTest, ControllerNamesComeFromTheControllerTable) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "CC_000 Bank Select"},
        {6, "CC_006 Data Entry"},
        {7, "CC_007 Channel Volume"},
        {32, "CC_032 Bank Select"},
        {42, "CC_042 Pan"},
        {63, "CC_063 Undefined"},
        {64, "CC_064 Damper pedal on/off (Sustain)"},
        {96, "CC_096 Data entry"},
        {127, "CC_127 Poly mode on (incl mono=off +all notes off)"},
    };
    for (const auto& [n, name] : cases) EXPECT_EQ(cc.getParameter(n)->getName(), name);
}

TEST_F(MIDICCSourceTest, ControlChangesSetTheirControllerOnAnyChannel) {
    struct Case {
        int number, value, channel;
        float expected;
    };
    // Values scale by 1/127 on any of the 16 channels. The data byte 0xFF is masked to 127, which
    // gives 1.0.
    const std::vector<Case> cases = {
        {7, 127, 0, 1.0f},
        {7, 0, 15, 0.0f},
        {1, 64, 15, 64.0f * (1.0f / 127.0f)},
        {2, 0xFF, 3, 1.0f},  // data byte masked to 7 bits
    };
    for (const Case& c : cases) {
        rig.block({controller(c.number, c.value, c.channel)});
        EXPECT_EQ(parameterValue(cc, c.number), c.expected) << c.number << " " << c.value;
    }
    // The controller number is masked to 7 bits as well: 0x87 is controller 7.
    rig.block({controller(0x87, 64)});
    EXPECT_EQ(parameterValue(cc, 7), 64.0f * (1.0f / 127.0f));
}

TEST_F(MIDICCSourceTest, OtherMessagesLeaveControllersAlone) {
    // The event is built as controller 7, value 100, and then given status 0xE0 (pitch bend).
    // Reading it as a control change would set controller 7.
    MidiEvent pitchBend = controller(7, 100);
    pitchBend.status = 0xE0;
    rig.block({noteOn(7, 100), pitchBend});
    for (int n = 0; n < 128; ++n) EXPECT_EQ(parameterValue(cc, n), 0.0f);
}

TEST_F(MIDICCSourceTest, LinkedTargetFollowsEveryChangeByControlPosition) {
    TargetModule& target = rig.graph.add<TargetModule>();
    // The target's range maps controller 0..1 onto 0..200, as the expected values below show.
    ASSERT_TRUE(ParameterPool::instance().link(cc.getParameter(7), &target.target()));

    // Two changes of one controller in one block: both reach the target, the last one stays.
    rig.block({controller(7, 127), controller(7, 32)});
    // The target is notified once per control change, not once per block.
    EXPECT_EQ(target.notifications, 2);
    EXPECT_NEAR(target.value(), 200.0f * 32.0f / 127.0f, 1e-3f);
    rig.block({controller(7, 127)});
    EXPECT_FLOAT_EQ(target.value(), 200.0f);
}

TEST_F(MIDICCSourceTest, SinkTicksThroughTheClockFromInitUntilDestruction) {
    // The listener count is read under the engine lock each time.
    const auto listeners = [] {
        EngineLockGuard guard;
        return DeviceManager::instance().listenerCount();
    };
    const std::size_t before = listeners();
    auto extra = std::make_unique<MIDICCToParams>();
    EXPECT_EQ(listeners(), before) << "construction alone does not join the clock";
    Gizmol& added = rig.graph.adopt(std::move(extra));
    EXPECT_EQ(listeners(), before + 1);
    rig.graph.link(rig.source, 0, added, 0);

    // The device manager's clock tick drives the sink.
    rig.source.emit() = {controller(10, 127)};
    {
        EngineLockGuard guard;
        DeviceManager::instance().tick();
    }
    EXPECT_EQ(parameterValue(added, 10), 1.0f);

    // remove hands back ownership, and reset destroys the module. Destruction is what removes the
    // listener.
    rig.graph.remove(added).reset();
    EXPECT_EQ(listeners(), before);
}

// ---- Learn ----

TEST_F(MIDICCSourceTest, LearnTakesTheControllerThatOpensABlock) {
    Parameter* learned = nullptr;
    EXPECT_FALSE(cc.isLearning());
    EXPECT_FALSE(cc.pollLearnedParameter(learned)) << "the first poll starts the learn";
    EXPECT_TRUE(cc.isLearning());
    EXPECT_FALSE(cc.pollLearnedParameter(learned)) << "nothing touched yet";
    EXPECT_TRUE(cc.isLearning());

    // The note-on comes first, so the control change does not open the block and is not learned.
    rig.block({noteOn(60), controller(7, 10)});
    EXPECT_EQ(cc.getLearnedId(), -1) << "a control change further down the block is not learned";
    EXPECT_FALSE(cc.pollLearnedParameter(learned));

    // A controller that opens a block is learned on any channel. A later such block replaces the
    // earlier choice until a poll takes it.
    rig.block({controller(7, 10, 9), noteOn(60)});
    rig.block({controller(11, 10)});  // the latest block before the poll wins
    EXPECT_EQ(cc.getLearnedId(), 11);
    ASSERT_TRUE(cc.pollLearnedParameter(learned));
    EXPECT_EQ(learned, cc.getParameter(11));
    EXPECT_FALSE(cc.isLearning());
    // A successful poll ends the learn and resets the learned id to -1.
    EXPECT_EQ(cc.getLearnedId(), -1);

    // The next poll starts a new learn.
    learned = nullptr;
    EXPECT_FALSE(cc.pollLearnedParameter(learned));
    EXPECT_TRUE(cc.isLearning());
}

TEST_F(MIDICCSourceTest, ControllersAreNotRecordedWhenNoLearnRunsOrAfterCancel) {
    Parameter* learned = nullptr;
    // No learn is running yet, so this control change is not recorded.
    rig.block({controller(5, 1)});
    EXPECT_EQ(cc.getLearnedId(), -1);
    EXPECT_FALSE(cc.pollLearnedParameter(learned));  // starts a learn
    cc.cancelLearn();
    rig.block({controller(5, 1)});
    EXPECT_FALSE(cc.isLearning());
    EXPECT_EQ(cc.getLearnedId(), -1);
    EXPECT_FALSE(cc.pollLearnedParameter(learned)) << "a poll after cancel starts afresh";
    EXPECT_EQ(learned, nullptr);
}

TEST_F(MIDICCSourceTest, LearnSessionLinksTheLearnedControllerAndNamesBoth) {
    TargetModule& target = rig.graph.add<TargetModule>();
    test::RecordingNotifier notifier;
    MidiLearnSession session(cc, target.target());
    // The first poll starts the learn and the second sees nothing yet, so both report Waiting.
    EXPECT_EQ(session.poll(), MidiLearnSession::Outcome::Waiting);
    EXPECT_EQ(session.poll(), MidiLearnSession::Outcome::Waiting);
    rig.block({controller(7, 0)});
    EXPECT_EQ(session.poll(), MidiLearnSession::Outcome::Linked);
    // The success message names the target parameter and the controller's table name.
    EXPECT_EQ(session.message(), "Parameter Target controlled by CC_007 Channel Volume");
    EXPECT_FALSE(cc.isLearning());
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(session.poll(), MidiLearnSession::Outcome::Linked) << "an ended session keeps its outcome";

    rig.block({controller(7, 127)});
    EXPECT_FLOAT_EQ(target.value(), 200.0f) << "the learned controller drives the target";
}

TEST_F(MIDICCSourceTest, LearnSessionGivesNoSuccessMessageForARefusedLink) {
    TargetModule& target = rig.graph.add<TargetModule>();
    test::RecordingNotifier notifier;
    // The target already has a link from controller 1, so the session's attempt to link controller
    // 7 is refused with an "Already linked" notice.
    ASSERT_TRUE(ParameterPool::instance().link(cc.getParameter(1), &target.target()));

    MidiLearnSession session(cc, target.target());
    session.poll();
    rig.block({controller(7, 0)});
    EXPECT_EQ(session.poll(), MidiLearnSession::Outcome::Refused);
    EXPECT_EQ(session.message(), "");
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, "Already linked");
    EXPECT_FALSE(cc.isLearning());
}

TEST_F(MIDICCSourceTest, CancelledOrAbandonedSessionEndsTheLearn) {
    TargetModule& target = rig.graph.add<TargetModule>();
    {
        MidiLearnSession session(cc, target.target());
        session.poll();
        EXPECT_TRUE(cc.isLearning());
        session.cancel();
        EXPECT_FALSE(cc.isLearning());
        rig.block({controller(7, 0)});
        // After cancel, polling neither learns the control change that followed nor starts a new
        // learn.
        EXPECT_EQ(session.poll(), MidiLearnSession::Outcome::Waiting);
        EXPECT_FALSE(cc.isLearning()) << "a cancelled session starts no new learn";
    }
    {
        MidiLearnSession session(cc, target.target());
        // The session is destroyed right after its first poll, which started a learn.
        session.poll();
    }
    EXPECT_FALSE(cc.isLearning()) << "closing the dialog ends the learn";
    std::vector<ParameterLink> links;
    // No links are left, so neither session linked the target.
    cc.getLinks(links);
    EXPECT_TRUE(links.empty());
}

}  // namespace
}  // namespace sarnox
