// A thread that calls a routine at a fixed period (the system timer's clock when no audio device runs).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace sarnox {

/// Calls a routine every period on a thread of its own.
///
/// The thread sleeps to absolute deadlines on the monotonic clock, so the
/// calls do not drift; when a call overruns by more than one period the
/// missed ticks are dropped rather than run in a burst. The thread asks for
/// real-time scheduling (SCHED_FIFO) and goes on at normal priority when the
/// system refuses. To change the period, stop and start again.
class PeriodicTimer {
public:
    PeriodicTimer() = default;
    /// Stops the timer.
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    /// Starts calling callback every periodSeconds, the first call one period
    /// from now. Stops a running timer first. False (and nothing runs) when the
    /// period is not a positive finite number of at most one hour, the
    /// callback is empty, or the thread cannot be made. Not from the callback.
    bool start(double periodSeconds, std::function<void()> callback);

    /// Stops the calls and waits for the thread: no call runs once stop()
    /// returns. Does nothing when stopped. Not from the callback.
    void stop();

    /// True between a successful start() and stop().
    bool isRunning() const { return running_.load(std::memory_order_acquire); }

    /// True when the running thread got real-time priority.
    bool hasRealtimePriority() const { return realtime_.load(std::memory_order_acquire); }

    /// The period of the running timer in seconds (0 when stopped).
    double periodSeconds() const { return running_.load(std::memory_order_acquire) ? periodSeconds_ : 0.0; }

    /// Real-time priority asked for (SCHED_FIFO, 1 to 99).
    static constexpr int realtimePriority = 70;

private:
    void run();

    std::thread thread_;
    std::function<void()> callback_;
    double periodSeconds_ = 0.0;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> realtime_{false};
};

}  // namespace sarnox
