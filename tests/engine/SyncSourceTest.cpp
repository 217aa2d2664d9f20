// Tests of tempo sources: ticking, relaying, attaching and detaching, the source manager.
#include <string>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/SyncInfo.h"
#include "engine/SyncListener.h"
#include "engine/SyncSource.h"
#include "engine/SyncSourceManager.h"

namespace sarnox {
namespace {

// A tempo source that produces time: fills its block, then ticks.
class TickingTempoSource : public SyncSource {
public:
    explicit TickingTempoSource(double tempo) : tempo_(tempo) {}
    const std::string& getOwnerId() const override { return ownerId_; }
    void tick() override {
        getOwnSyncInfo().tempo = tempo_;
        SyncSource::tick();
    }

private:
    double tempo_;
    std::string ownerId_ = "UID_source";
};

// Both a follower and a source, as a group is: relays what it follows.
class TestRelay : public SyncListener, public SyncSource {
public:
    TestRelay() : SyncSource(this) {}
    const std::string& getOwnerId() const override { return ownerId_; }
    // Follows nothing: its followers see no block (what a group does).
    void tick() override {
        if (getSyncSource())
            SyncSource::tick();
        else
            notifyNoSync();
    }

private:
    std::string ownerId_ = "UID_relay";
};

struct Follower : SyncListener {
    void syncTick(const SyncInfo* info) override {
        ++ticks;
        SyncListener::syncTick(info);
    }
    int ticks = 0;
};

void attach(SyncListener& listener, SyncSource& source) {
    listener.setSyncSource(&source);
    source.addListener(&listener);
}

void tickAsABlock(SyncSource& source) {
    BlockLockGuard block;
    ASSERT_TRUE(block.ownsLock());
    source.tick();
}

TEST(SyncSourceTest, SourceHandsItsBlockToEachListenerOnce) {
    TickingTempoSource lonely(90.0);
    tickAsABlock(lonely);  // no listeners: nothing happens

    TickingTempoSource source(120.0);
    Follower follower;
    attach(follower, source);
    source.addListener(&follower);  // no duplicate
    EXPECT_EQ(source.getListeners().size(), 1u);
    tickAsABlock(source);
    EXPECT_EQ(follower.ticks, 1);
    ASSERT_NE(follower.getSyncInfo(), nullptr);
    EXPECT_EQ(follower.getSyncInfo()->tempo, 120.0);
    EXPECT_EQ(follower.getSyncSource(), &source);

    source.notifyNoSync();
    EXPECT_EQ(follower.getSyncInfo(), nullptr);
}

TEST(SyncSourceTest, RelayPassesItsUpstreamsBlockAndSendsNothingOfItsOwn) {
    TickingTempoSource sequencer(133.0);
    TestRelay group;
    Follower inside;
    attach(group, sequencer);
    attach(inside, group);

    tickAsABlock(group);  // follows a source: sends nothing
    EXPECT_EQ(inside.ticks, 0);
    tickAsABlock(sequencer);  // the followers get the sequencer's block during its tick
    EXPECT_EQ(inside.ticks, 1);
    ASSERT_NE(inside.getSyncInfo(), nullptr);
    EXPECT_EQ(inside.getSyncInfo(), &sequencer.getOwnSyncInfo());

    // Detached from upstream, the relay's followers see no block every block.
    group.sourceGone();
    sequencer.removeListener(&group);
    EXPECT_EQ(inside.getSyncInfo(), nullptr);  // told at once: the block it held is gone
    EXPECT_EQ(inside.ticks, 2);
    tickAsABlock(group);
    EXPECT_EQ(inside.ticks, 3);
    EXPECT_EQ(inside.getSyncInfo(), nullptr);
}

TEST(SyncSourceTest, DestroyedSourceLeavesFollowersWithoutSourceOrInformation) {
    Follower a;
    Follower b;
    TestRelay relay;
    Follower behindRelay;
    attach(behindRelay, relay);
    {
        TickingTempoSource source(100.0);
        attach(a, source);
        attach(b, source);
        attach(relay, source);
        tickAsABlock(source);
        EXPECT_NE(behindRelay.getSyncInfo(), nullptr);
        SyncSourceManager::instance().registerSource(&source);
    }
    for (const SyncListener* listener : {static_cast<SyncListener*>(&a), static_cast<SyncListener*>(&b),
                                         static_cast<SyncListener*>(&relay)}) {
        EXPECT_EQ(listener->getSyncSource(), nullptr);
        EXPECT_EQ(listener->getSyncInfo(), nullptr);  // it pointed into the departed source's block
    }
    // The relay's followers no longer point into the departed block either.
    EXPECT_EQ(behindRelay.getSyncInfo(), nullptr);
    // A source that forgot to unregister is out of the ticked list all the same.
    EngineLockGuard guard;
    EXPECT_TRUE(SyncSourceManager::instance().getTickedSources().empty());
}

TEST(SyncSourceTest, SwitchingSourcesLeavesTheOldListAndForgetsTheOldBlock) {
    TickingTempoSource first(1.0);
    TickingTempoSource second(2.0);
    Follower follower;
    attach(follower, first);
    tickAsABlock(first);
    attach(follower, second);
    EXPECT_TRUE(first.getListeners().empty());
    EXPECT_EQ(follower.getSyncInfo(), nullptr);
    tickAsABlock(second);
    EXPECT_EQ(follower.getSyncInfo()->tempo, 2.0);
}

TEST(SyncSourceTest, DestroyedListenerLeavesItsSourcesList) {
    TickingTempoSource source(1.0);
    {
        Follower follower;
        attach(follower, source);
    }
    EXPECT_TRUE(source.getListeners().empty());
    tickAsABlock(source);
}

TEST(SyncSourceTest, RunningNumbersAreConsecutive) {
    TickingTempoSource a(1.0), b(1.0), c(1.0);
    EXPECT_EQ(b.getNumber(), a.getNumber() + 1);
    EXPECT_EQ(c.getNumber(), b.getNumber() + 1);
}

TEST(SyncSourceTest, ManagerKeepsTickedAndSelectableLists) {
    SyncSourceManager& manager = SyncSourceManager::instance();
    TickingTempoSource ticked(60.0);
    TickingTempoSource selectable(70.0);
    Follower follower;
    attach(follower, ticked);

    manager.registerSource(&ticked);
    manager.registerSource(&ticked);
    manager.addSelectableSource(&selectable);
    {
        EngineLockGuard guard;
        EXPECT_EQ(manager.getTickedSources(), std::vector<SyncSource*>{&ticked});
        EXPECT_EQ(manager.getSelectableSources(), (std::vector<SyncSource*>{&ticked, &selectable}));
    }
    {
        BlockLockGuard block;
        manager.tickSources();
    }
    EXPECT_EQ(follower.getSyncInfo()->tempo, 60.0);

    EXPECT_FALSE(manager.unregisterSource(&selectable));
    {
        EngineLockGuard guard;
        EXPECT_EQ(manager.getSelectableSources().size(), 2u);
    }
    EXPECT_TRUE(manager.unregisterSource(&ticked));
    EXPECT_TRUE(manager.removeSelectableSource(&selectable));
    EXPECT_FALSE(manager.removeSelectableSource(&selectable));
    EngineLockGuard guard;
    EXPECT_TRUE(manager.getTickedSources().empty());
    EXPECT_TRUE(manager.getSelectableSources().empty());
}

}  // namespace
}  // namespace sarnox
