// MIDI to sync: tempo from clock stamps, beat and bar positions, transport, and the block handed on one block later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/SyncSourceManager.h"
#include "midi/MIDIToSync.h"
#include "midi/MidiSinkTestFixtures.h"
#include "support/ProbeGizmol.h"

namespace sarnox {
namespace {

using test::SinkRig;
using test::systemMessage;

constexpr int kClock = 0xF8;
constexpr int kStart = 0xFA;
constexpr int kContinue = 0xFB;
constexpr int kStop = 0xFC;
constexpr int kSongPosition = 0xF2;

class MIDIToSyncTest : public ::testing::Test {
protected:
    /// n clocks, stamps advancing by intervalMs from the last stamp sent, at offsets 0, 1, 2 ... as
    /// a MIDI input device delivers them.
    MidiEventList clocks(int n, std::uint32_t intervalMs) {
        MidiEventList events;
        for (int i = 0; i < n; ++i) {
            stampMs_ += intervalMs;
            events.push_back(systemMessage(kClock, stampMs_));
            events.back().sampleOffset = static_cast<std::uint32_t>(i);
        }
        return events;
    }
    const SyncInfo& info() { return sync.getOwnSyncInfo(); }

    SinkRig<MIDIToSync> rig;
    MIDIToSync& sync = rig.sink;
    std::uint32_t stampMs_ = 0;
};

TEST_F(MIDIToSyncTest, ShapeRegistrationAndName) {
    EXPECT_EQ(sync.getType(), "com.sarnox.MIDIToSync");
    EXPECT_EQ(sync.getNamePrefix(), "MIDI To Sync");
    EXPECT_EQ(sync.getGuiKind(), GuiKind::None);
    EXPECT_TRUE(sync.hasCapability(GizmolCapability::TempoSource));
    EXPECT_EQ(sync.getOwnerId(), sync.getId());
    {
        EngineLockGuard guard;
        const auto& ticked = SyncSourceManager::instance().getTickedSources();
        const auto& offered = SyncSourceManager::instance().getSelectableSources();
        EXPECT_NE(std::find(ticked.begin(), ticked.end(), &sync), ticked.end());
        EXPECT_NE(std::find(offered.begin(), offered.end(), &sync), offered.end());
    }
    sync.setName("Clock In");
    EXPECT_EQ(static_cast<SyncSource&>(sync).SyncSource::getName(), "Clock In");

    EXPECT_EQ(info().timeSigNumerator, 4);
    EXPECT_EQ(info().timeSigDenominator, 4);
    EXPECT_EQ(info().tempo, 0.0);
    EXPECT_FALSE(info().playing);

    auto other = std::make_unique<MIDIToSync>();
    MIDIToSync* raw = other.get();
    rig.graph.adopt(std::move(other));
    rig.graph.remove(*raw).reset();
    EngineLockGuard guard;
    const auto& ticked = SyncSourceManager::instance().getTickedSources();
    EXPECT_EQ(std::find(ticked.begin(), ticked.end(), raw), ticked.end()) << "a destroyed source leaves the lists";
}

TEST_F(MIDIToSyncTest, TempoIsZeroUntilAWindowOfThirtyClocksThenSettles) {
    rig.block(clocks(29, 20));
    EXPECT_EQ(info().tempo, 0.0);
    rig.block(clocks(1, 20));
    // 20 ms per clock is 125 beats per minute, smoothed 3:1 with the starting 120.
    EXPECT_DOUBLE_EQ(info().tempo, (125.0 * 3.0 + 120.0) * 0.25);
    for (int window = 0; window < 40; ++window) rig.block(clocks(30, 20));
    EXPECT_DOUBLE_EQ(info().tempo, 125.0);
    // A window at 25 ms (100 bpm) moves the settled tempo three quarters of the way.
    rig.block(clocks(30, 25));
    EXPECT_DOUBLE_EQ(info().tempo, (100.0 * 3.0 + 125.0) * 0.25);
}

TEST_F(MIDIToSyncTest, FirstIntervalCountsFromStampZero) {
    stampMs_ = 4980;  // the first clock arrives at 5 s
    rig.block(clocks(30, 20));
    const double average = (5000.0 + 29 * 20.0) / 30.0;
    EXPECT_DOUBLE_EQ(info().tempo, (60.0 / (average * 0.001) / 24.0 * 3.0 + 120.0) * 0.25);
    EXPECT_LT(info().tempo, 50.0);
}

TEST_F(MIDIToSyncTest, ClocksThatDoNotAdvanceKeepTheLastTempo) {
    // Clocks made by a module carry stamp 0: no tempo at all, never a division by zero.
    rig.block(std::vector<MidiEvent>(90, systemMessage(kClock, 0)));
    EXPECT_EQ(info().tempo, 0.0);

    for (int window = 0; window < 40; ++window) rig.block(clocks(30, 20));
    ASSERT_DOUBLE_EQ(info().tempo, 125.0);
    // Equal stamps, then stamps going back (a second source): skipped, the tempo stays.
    rig.block(std::vector<MidiEvent>(60, systemMessage(kClock, stampMs_)));
    EXPECT_DOUBLE_EQ(info().tempo, 125.0);
    stampMs_ -= 1000;
    rig.block(clocks(1, 0));
    EXPECT_DOUBLE_EQ(info().tempo, 125.0);
    EXPECT_TRUE(std::isfinite(info().tempo));
    // Advancing stamps count again: 30 more intervals at 20 ms complete the next window.
    rig.block(clocks(30, 20));
    EXPECT_DOUBLE_EQ(info().tempo, 125.0);
    EXPECT_EQ(info().samplesToNextBar, 0);
}

TEST_F(MIDIToSyncTest, SongPositionSetsBeatAndBarStart) {
    struct Case {
        int lsb, msb;
        double beat, bar;
    };
    const std::vector<Case> cases = {
        {0x40, 0x00, 16.0, 16.0},
        {0x7F, 0x7F, 4095.75, 4092.0},
        {0x06, 0x00, 1.5, 0.0},
        {0x00, 0x00, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        rig.block({systemMessage(kSongPosition, 0, c.lsb, c.msb)});
        EXPECT_EQ(info().ppqPos, c.beat);
        EXPECT_EQ(info().barStartPos, c.bar);
    }
}

TEST_F(MIDIToSyncTest, ClocksAdvanceTheBeatOnlyWhilePlaying) {
    rig.block(clocks(24, 20));
    EXPECT_EQ(info().ppqPos, 0.0);
    EXPECT_FALSE(info().playing);

    rig.block({systemMessage(kStart)});
    rig.block(clocks(24, 20));
    EXPECT_EQ(info().ppqPos, 0.9999999999999996);
    EXPECT_TRUE(info().playing);

    rig.block({systemMessage(kStop)});
    rig.block(clocks(48, 20));
    EXPECT_EQ(info().ppqPos, 0.9999999999999996);

    rig.block({systemMessage(kContinue)});
    rig.block(clocks(24 * 3, 20));
    EXPECT_NEAR(info().ppqPos, 4.0, 1e-9);
    EXPECT_TRUE(info().playing);
}

TEST_F(MIDIToSyncTest, TransportChangedLastsOneBlock) {
    MidiEventList startStop = {systemMessage(kStart), systemMessage(kStop)};
    startStop[1].sampleOffset = 1;
    rig.block(startStop);
    EXPECT_TRUE(info().transportChanged);
    EXPECT_FALSE(info().playing);
    rig.block(clocks(3, 20));
    EXPECT_FALSE(info().transportChanged);
    rig.block({systemMessage(kContinue)});
    EXPECT_TRUE(info().transportChanged);
    EXPECT_TRUE(info().playing);
    rig.block({});
    EXPECT_FALSE(info().transportChanged);
    EXPECT_TRUE(info().playing);
}

TEST_F(MIDIToSyncTest, SamplesToTheNextBarFollowTempoAndBeat) {
    for (int window = 0; window < 40; ++window) rig.block(clocks(30, 20));
    rig.block({systemMessage(kSongPosition, 0, 8, 0)});  // beat 2: two beats to the bar
    EXPECT_EQ(info().samplesToNextBar, static_cast<int>(2.0 / (125.0 / 60.0) * 44100.0));
    rig.block({systemMessage(kSongPosition, 0, 16, 0)});  // on the bar
    EXPECT_EQ(info().samplesToNextBar, 0);
    EXPECT_GT(info().nanoSeconds, 0.0);
}

TEST_F(MIDIToSyncTest, FollowersSeeTheBlockAtTheStartOfTheNextBlock) {
    test::ProbeGizmol& follower = rig.graph.add<test::ProbeGizmol>(ChannelCounts{});
    follower.setSyncSource(&sync);
    sync.addListener(&follower);
    EXPECT_EQ(follower.getSyncInfo(), nullptr);

    rig.block({systemMessage(kStart)});  // processed in block n's clock tick
    EXPECT_EQ(follower.getSyncInfo(), nullptr) << "nothing reaches a follower within the block";
    {
        EngineLockGuard guard;  // block n + 1 starts: the tempo sources tick
        SyncSourceManager::instance().tickSources();
    }
    ASSERT_NE(follower.getSyncInfo(), nullptr);
    EXPECT_TRUE(follower.getSyncInfo()->playing);
    EXPECT_TRUE(follower.getSyncInfo()->transportChanged);
    EXPECT_EQ(follower.getSyncInfo()->timeSigNumerator, 4);
}

}  // namespace
}  // namespace sarnox
