// A thread that calls a routine at a fixed period (the system timer's clock when no audio device runs).
#include "platform/PeriodicTimer.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace sarnox {

namespace {

constexpr std::int64_t nanosPerSecond = 1000000000;
// A sleep is cut into slices of this length so that stop() never waits long.
constexpr std::int64_t longestSleepNanos = 20000000;

// Monotonic nanoseconds: wall-clock changes do not move it, so deadlines hold across clock
// adjustments.
std::int64_t monotonicNanos() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * nanosPerSecond + now.tv_nsec;
}

// With an absolute deadline, a sleep cut short by a signal (EINTR) resumes toward the same
// instant.
void sleepUntil(std::int64_t deadlineNanos) {
    timespec deadline;
    deadline.tv_sec = static_cast<time_t>(deadlineNanos / nanosPerSecond);
    deadline.tv_nsec = static_cast<long>(deadlineNanos % nanosPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace

PeriodicTimer::~PeriodicTimer() { stop(); }

bool PeriodicTimer::start(double periodSeconds, std::function<void()> callback) {
    stop();
    // Checked after stop(), so a rejected start also leaves any previous timer stopped.
    if (!std::isfinite(periodSeconds) || periodSeconds <= 0.0 || periodSeconds > 3600.0 || !callback) return false;
    periodSeconds_ = periodSeconds;
    callback_ = std::move(callback);
    // Cleared first, so a stop request left from the previous run cannot end the new one at once.
    stopRequested_.store(false, std::memory_order_relaxed);
    realtime_.store(false, std::memory_order_relaxed);
    try {
        thread_ = std::thread(&PeriodicTimer::run, this);
    } catch (const std::system_error&) {
        callback_ = nullptr;
        return false;
    }
    running_.store(true, std::memory_order_release);
    return true;
}

void PeriodicTimer::stop() {
    if (!thread_.joinable()) return;
    assert(thread_.get_id() != std::this_thread::get_id() && "PeriodicTimer::stop called from its own callback");
    stopRequested_.store(true, std::memory_order_release);
    thread_.join();
    running_.store(false, std::memory_order_release);
    callback_ = nullptr;
}

void PeriodicTimer::run() {
    sched_param parameters{};
    parameters.sched_priority = realtimePriority;
    // When the system refuses, for instance without the permission, the thread goes on at normal
    // priority; realtime_ records which happened.
    realtime_.store(pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0, std::memory_order_release);

    // Rounded to whole nanoseconds and kept at least 1, so deadlines always advance: 0.01 s
    // becomes 10000000.
    const std::int64_t period = std::max<std::int64_t>(1, std::llround(periodSeconds_ * nanosPerSecond));
    std::int64_t deadline = monotonicNanos() + period;
    while (!stopRequested_.load(std::memory_order_acquire)) {
        const std::int64_t now = monotonicNanos();
        if (now < deadline) {
            // For a 1 s period this wakes about 50 times before the deadline, checking
            // stopRequested_ each time.
            sleepUntil(std::min(deadline, now + longestSleepNanos));
            continue;
        }
        callback_();
        // Advancing the old deadline rather than now keeps ticks on a fixed grid: with a 10 ms
        // period, a call ending at 10.3 ms still sets the next deadline at 20 ms.
        deadline += period;
        // Overran by more than a period: drop the missed ticks.
        if (monotonicNanos() - deadline > period) deadline = monotonicNanos() + period;
    }
}

}  // namespace sarnox
