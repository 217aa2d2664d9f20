// The MIDI sinks while blocks run on another thread: learn across threads, the monitor's hand-over, sinks
// joining and leaving the clock and the tempo-source lists.
#include <gtest/gtest.h>

#include <memory>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/SyncSourceManager.h"
#include "midi/MIDICCToParams.h"
#include "midi/MIDINoteVelocityToParams.h"
#include "midi/MIDIToSync.h"
#include "midi/MidiMonitor.h"
#include "midi/MidiSinkTestFixtures.h"
#include "support/BlockThread.h"

namespace sarnox {
namespace {

using test::BlockThread;
using test::controller;
using test::noteOn;
using test::SinkRig;

// A learn is recorded by ticks on the block thread and polled here. Each successful poll must
// yield the whole parameter of controller 7, the first controller in the emitted list.
TEST(MidiSinksThreadTest, LearnPollsSeeWholeIdsWhileBlocksRecordThem) {
    SinkRig<MIDICCToParams> rig;
    // The source's list is set once, and the block thread only ticks the sink.
    rig.source.emit() = {controller(7, 64), controller(9, 1)};
    BlockThread blocks(rig.graph.blockSize(), [&](std::int64_t time) { rig.sink.tick(time); });
    for (int round = 0; round < 50; ++round) {
        Parameter* learned = nullptr;
        // At the start of each round no learn is pending yet, because the previous successful poll
        // consumed it.
        EXPECT_FALSE(rig.sink.pollLearnedParameter(learned));
        while (!rig.sink.pollLearnedParameter(learned)) blocks.waitForBlocks(1);
        EXPECT_EQ(learned, rig.sink.getParameter(7));
        if (round % 2 == 1) {
            // A learn cancelled while blocks keep recording stays ended.
            EXPECT_FALSE(rig.sink.pollLearnedParameter(learned));
            // The learn is cancelled while blocks are still recording controllers. Two more blocks
            // must not restart it, and the learned id must read -1.
            rig.sink.cancelLearn();
            blocks.waitForBlocks(2);
            EXPECT_FALSE(rig.sink.isLearning());
            EXPECT_EQ(rig.sink.getLearnedId(), -1);
        }
    }
    blocks.stop();
}

// The block thread logs events, and this thread builds and publishes the monitor text. The test
// counts 20 successful publications.
TEST(MidiSinksThreadTest, MonitorTextIsBuiltOnTheRefreshingThread) {
    SinkRig<MidiMonitor> rig;
    rig.source.emit() = {noteOn(60), noteOn(61, 100, 1)};
    BlockThread blocks(rig.graph.blockSize(), [&](std::int64_t time) { rig.sink.tick(time); });
    int published = 0;
    while (published < 20) {
        blocks.waitForBlocks(1);
        // publishActivity() reports whether it published anything. Only successful calls count
        // towards the 20.
        if (rig.sink.publishActivity()) ++published;
        // A full log is cleared at the next block: at most ten lines and one block of two.
        EXPECT_LE(rig.sink.getLineCount(), 12);
    }
    blocks.stop();
    // One last publish after stop() settles the log, so the line count below reflects whole
    // blocks.
    rig.sink.publishActivity();
    EXPECT_EQ(rig.sink.getLineCount() % 2, 0) << "blocks of two events are never split between logs";
}

// Four kinds of sink are created and destroyed each round while the block thread ticks the
// sync-source and device manager singletons. Registration and removal must not race with those
// ticks.
TEST(MidiSinksThreadTest, SinksJoinAndLeaveTheClockAndSourceListsWhileBlocksRun) {
    test::TestGraph graph;
    BlockThread blocks(graph.blockSize(), [](std::int64_t) {
        SyncSourceManager::instance().tickSources();
        DeviceManager::instance().tick();
    });
    for (int round = 0; round < 30; ++round) {
        auto cc = std::make_unique<MIDICCToParams>();
        auto notes = std::make_unique<MIDINoteVelocityToParams>();
        auto monitor = std::make_unique<MidiMonitor>();
        auto sync = std::make_unique<MIDIToSync>();
        ASSERT_TRUE(cc->init());
        ASSERT_TRUE(notes->init());
        ASSERT_TRUE(monitor->init());
        ASSERT_TRUE(sync->init());
        // One block runs while all four sinks are alive.
        blocks.waitForBlocks(1);
        // The sinks are destroyed in reverse order of creation.
        sync.reset();
        monitor.reset();
        notes.reset();
        cc.reset();
    }
    blocks.stop();
}

}  // namespace
}  // namespace sarnox
