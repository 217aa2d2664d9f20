// Tests of the timer rectifier's rate limiting.
#include <gtest/gtest.h>

#include "engine/TimerRectifier.h"

namespace sarnox {
namespace {

double fakeSeconds = 0.0;
// A settable clock, so the tests move time in exact steps.
double fakeClock() { return fakeSeconds; }

TEST(TimerRectifierTest, ReportsOncePerPeriodAndDropsTheExcess) {
    fakeSeconds = 100.0;
    TimerRectifier limiter(10.0, &fakeClock);
    // A rate of 10 per second gives a period of 0.1 s.
    EXPECT_DOUBLE_EQ(limiter.period(), 0.1);
    std::vector<bool> reports;
    for (int call = 0; call < 8; ++call) {
        fakeSeconds += 0.03;
        reports.push_back(limiter.isDue());
    }
    // 0.12 s > 0.1 s on the fourth poll; then it starts again from 0.
    EXPECT_EQ(reports, (std::vector<bool>{false, false, false, true, false, false, false, true}));
}

TEST(TimerRectifierTest, ExactlyOnePeriodIsNotYetDue) {
    fakeSeconds = 0.0;
    TimerRectifier limiter(4.0, &fakeClock);
    // A rate of 4 gives a period of 0.25 s; gathering exactly one period is not due, only strictly
    // more is.
    fakeSeconds = 0.25;
    EXPECT_FALSE(limiter.isDue());
    fakeSeconds = 0.2500001;
    EXPECT_TRUE(limiter.isDue());
}

TEST(TimerRectifierTest, ClampedPollCountsALongPauseAsOnePeriod) {
    fakeSeconds = 0.0;
    TimerRectifier limiter(10.0, &fakeClock);
    bool due = true;
    double sum = 0.0;
    fakeSeconds = 5.0;  // a long pause with nothing gathered
    // The 5 s gap counts as one period, 0.1, and equal to the period is not yet due.
    limiter.isDueClamped(due, sum);
    EXPECT_FALSE(due);
    EXPECT_DOUBLE_EQ(sum, 0.1);
    fakeSeconds += 0.01;
    // 0.1 + 0.01 = 0.11 exceeds the period, so the poll is due and reports 0.11.
    limiter.isDueClamped(due, sum);
    EXPECT_TRUE(due);
    EXPECT_NEAR(sum, 0.11, 1e-12);
    fakeSeconds += 0.05;
    // After a due poll, gathering restarts from zero rather than keeping the excess, so 0.05 is
    // below the period.
    limiter.isDueClamped(due, sum);
    EXPECT_FALSE(due);
    EXPECT_NEAR(sum, 0.05, 1e-12);
}

TEST(TimerRectifierTest, ResetForgetsWhatWasGathered) {
    fakeSeconds = 0.0;
    TimerRectifier limiter(10.0, &fakeClock);
    fakeSeconds = 0.09;
    // 0.09 s gathered, not yet due.
    EXPECT_FALSE(limiter.isDue());
    limiter.reset();
    fakeSeconds = 0.15;
    EXPECT_FALSE(limiter.isDue());  // only 0.06 s since the reset
}

TEST(TimerRectifierTest, RunsOnTheRealClockByDefault) {
    // A rate of 1e9 gives a period of 1 ns, so within 1000 polls of the real clock one is due.
    TimerRectifier limiter(1e9);
    bool due = false;
    for (int i = 0; i < 1000 && !due; ++i) due = limiter.isDue();
    EXPECT_TRUE(due);
}

}  // namespace
}  // namespace sarnox
