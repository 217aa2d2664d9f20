// Tests of the processing clock's listener list and broadcasts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/EngineLock.h"

namespace sarnox {
namespace {

/// Records every call it receives, with its name, into a shared journal.
class JournalListener : public ClockListener {
public:
    JournalListener(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}

    void tick(std::int64_t timeSamples) override {
        journal_.push_back(name_ + " tick " + std::to_string(timeSamples));
        if (onTick) onTick();
    }
    void start(std::int64_t timeSamples) override { journal_.push_back(name_ + " start " + std::to_string(timeSamples)); }
    void stop(std::int64_t timeSamples) override { journal_.push_back(name_ + " stop " + std::to_string(timeSamples)); }

    std::function<void()> onTick;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

/// A listener that keeps the default start and stop.
class TickOnly : public ClockListener {
public:
    void tick(std::int64_t timeSamples) override { ++ticks; }
    int ticks = 0;
};

void tickLocked(Clock& clock, std::int64_t timeSamples) {
    EngineLockGuard guard;  // the block routine holds the lock for the whole block
    clock.tick(timeSamples);
}

TEST(ClockTest, BroadcastsReachEveryListenerInOrder) {
    std::vector<std::string> journal;
    JournalListener a("a", journal), b("b", journal);
    TickOnly quiet;
    Clock clock;
    clock.addListener(&a);
    clock.addListener(&quiet);
    clock.addListener(&b);
    {
        EngineLockGuard guard;
        clock.start(0);
        clock.tick(0);
        clock.tick(256);
        clock.stop(512);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"a start 0", "b start 0", "a tick 0", "b tick 0", "a tick 256",
                                                 "b tick 256", "a stop 512", "b stop 512"}));
    EXPECT_EQ(quiet.ticks, 2);
}

TEST(ClockTest, IgnoresNullKeepsDuplicatesAndRemovesFirstMatchOnly) {
    std::vector<std::string> journal;
    JournalListener a("a", journal);
    Clock clock;
    clock.addListener(nullptr);
    EXPECT_EQ(clock.listenerCount(), 0u);
    clock.addListener(&a);
    clock.addListener(&a);
    tickLocked(clock, 7);
    EXPECT_EQ(journal, (std::vector<std::string>{"a tick 7", "a tick 7"}));

    EXPECT_FALSE(clock.removeListener(nullptr));
    EXPECT_TRUE(clock.removeListener(&a));
    EXPECT_EQ(clock.listenerCount(), 1u);
    EXPECT_TRUE(clock.removeListener(&a));
    EXPECT_FALSE(clock.removeListener(&a));
    EXPECT_EQ(clock.listenerCount(), 0u);
}

TEST(ClockTest, ListenerRemovedDuringTickLeavesNoGapAndOthersStillTick) {
    std::vector<std::string> journal;
    JournalListener a("a", journal), b("b", journal), c("c", journal), d("d", journal);
    Clock clock;
    for (ClockListener* listener : {&a, &b, &c, &d}) clock.addListener(listener);
    // b removes itself; c removes d, which has not ticked yet in this walk.
    b.onTick = [&] { clock.removeListenerLocked(&b); };
    c.onTick = [&] { clock.removeListenerLocked(&d); };

    tickLocked(clock, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a tick 0", "b tick 0", "c tick 0"}));
    // The walk left empty places for the removed listeners; the next walk drops them.
    journal.clear();
    tickLocked(clock, 32);
    EXPECT_EQ(journal, (std::vector<std::string>{"a tick 32", "c tick 32"}));
    EXPECT_EQ(clock.listenerCount(), 2u);
}

TEST(ClockTest, ListenerAddedDuringTickIsReachedInTheSameWalk) {
    std::vector<std::string> journal;
    JournalListener a("a", journal), late("late", journal);
    Clock clock;
    clock.addListener(&a);
    bool added = false;
    a.onTick = [&] {
        if (!added) clock.addListenerLocked(&late);
        added = true;
    };
    tickLocked(clock, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a tick 0", "late tick 0"}));
}

}  // namespace
}  // namespace sarnox
