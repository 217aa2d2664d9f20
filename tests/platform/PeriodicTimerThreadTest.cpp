// Tests of the periodic timer thread.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/PeriodicTimer.h"

namespace sarnox {
namespace {

/// Waits (yielding) until the predicate holds; gives up after a generous bound
/// so that a broken timer fails the test instead of hanging it.
template <typename Predicate>
bool eventually(Predicate predicate) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TEST(PeriodicTimerThreadTest, CallsRepeatedlyAndNeverAfterStopReturns) {
    PeriodicTimer timer;
    std::atomic<int> calls{0};
    ASSERT_TRUE(timer.start(0.001, [&] { calls.fetch_add(1); }));
    EXPECT_TRUE(timer.isRunning());
    EXPECT_DOUBLE_EQ(timer.periodSeconds(), 0.001);
    EXPECT_TRUE(eventually([&] { return calls.load() >= 5; }));
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    int afterStop = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(calls.load(), afterStop);
    timer.stop();  // stopping twice is harmless
}

TEST(PeriodicTimerThreadTest, RestartChangesThePeriodAndRoutine) {
    PeriodicTimer timer;
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    ASSERT_TRUE(timer.start(0.002, [&] { first.fetch_add(1); }));
    EXPECT_TRUE(eventually([&] { return first.load() >= 1; }));
    ASSERT_TRUE(timer.start(0.0005, [&] { second.fetch_add(1); }));
    int firstAtRestart = first.load();
    EXPECT_TRUE(eventually([&] { return second.load() >= 3; }));
    EXPECT_EQ(first.load(), firstAtRestart);
    EXPECT_DOUBLE_EQ(timer.periodSeconds(), 0.0005);
}

TEST(PeriodicTimerThreadTest, RefusesInvalidPeriodsAndEmptyRoutines) {
    PeriodicTimer timer;
    auto nothing = [] {};
    EXPECT_FALSE(timer.start(0.0, nothing));
    EXPECT_FALSE(timer.start(-1.0, nothing));
    EXPECT_FALSE(timer.start(std::numeric_limits<double>::infinity(), nothing));
    EXPECT_FALSE(timer.start(std::numeric_limits<double>::quiet_NaN(), nothing));
    EXPECT_FALSE(timer.start(0.01, std::function<void()>()));
    EXPECT_FALSE(timer.isRunning());
}

TEST(PeriodicTimerThreadTest, DestructorStopsTheThread) {
    std::atomic<int> calls{0};
    {
        PeriodicTimer timer;
        ASSERT_TRUE(timer.start(0.001, [&] { calls.fetch_add(1); }));
        EXPECT_TRUE(eventually([&] { return calls.load() >= 1; }));
    }
    int afterDestruction = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(calls.load(), afterDestruction);
}

}  // namespace
}  // namespace sarnox
