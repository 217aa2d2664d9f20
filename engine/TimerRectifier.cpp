// A rate limiter on the high-resolution clock: tells its caller when a period has passed.
#include "engine/TimerRectifier.h"

#include "engine/StaticDSP.h"

namespace sarnox {

TimerRectifier::TimerRectifier(double rate, TimeSource timeSource)
    : period_(1.0 / rate), timeSource_(timeSource ? timeSource : &StaticDSP::now) {
    // Sets the starting point, so the first poll measures from construction.
    last_ = currentTime();
}

double TimerRectifier::currentTime() const { return timeSource_(); }

bool TimerRectifier::isDue() {
    now_ = currentTime();
    elapsed_ = now_ - last_;
    last_ = now_;
    sum_ = elapsed_ + accumulated_;
    // Strictly greater, so a sum equal to the period waits for the next poll; with period 0.1, a
    // sum of 0.13 reports and restarts at 0, dropping the 0.03.
    if (sum_ > period_) {
        accumulated_ = 0.0;
        return true;
    }
    accumulated_ = sum_;
    return false;
}

void TimerRectifier::isDueClamped(bool& due, double& sum) {
    now_ = currentTime();
    elapsed_ = now_ - last_;
    last_ = now_;
    // The clamp comes before adding: after a 5 s pause with period 0.1 and 0.02 gathered, the sum
    // is 0.12, not 5.02.
    if (elapsed_ > period_) elapsed_ = period_;
    sum_ = elapsed_ + accumulated_;
    sum = sum_;
    if (sum_ > period_) {
        accumulated_ = 0.0;
        due = true;
    } else {
        accumulated_ = sum_;
        due = false;
    }
}

void TimerRectifier::reset() {
    last_ = currentTime();
    accumulated_ = 0.0;
}

}  // namespace sarnox
