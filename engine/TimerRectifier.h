// A rate limiter on the high-resolution clock: tells its caller when a period has passed.
#pragma once

namespace sarnox {

/// Throttles idle work, status updates and redraws to a rate in calls per
/// second. Each poll adds the time since the previous poll; when the sum
/// exceeds the period the poll reports "due" and the sum starts again from 0
/// (the excess is dropped), so reports come at most once per period.
/// Each object is used by one thread.
class TimerRectifier {
public:
    /// Seconds from an arbitrary origin.
    using TimeSource = double (*)();

    /// Period = 1 / rate seconds; starts counting now. Time comes from
    /// StaticDSP::now unless a test gives its own source.
    /// Any thread; lock-free.
    explicit TimerRectifier(double rate, TimeSource timeSource = nullptr);
    virtual ~TimerRectifier() = default;

    /// Like isDue, but a pause longer than one period counts as one period,
    /// and the gathered time is also given in sum. After a long pause with
    /// nothing gathered the sum equals the period exactly: not yet due.
    /// Any thread; lock-free.
    virtual void isDueClamped(bool& due, double& sum);

    /// True when more than one period has gathered since the last report.
    /// Any thread; lock-free.
    virtual bool isDue();

    /// Starts counting again from now with nothing gathered. Any thread; lock-free.
    void reset();

    /// The period in seconds. Any thread; lock-free.
    double period() const { return period_; }

private:
    double currentTime() const;

    double period_;
    double last_ = 0.0;
    double accumulated_ = 0.0;
    double elapsed_ = 0.0;
    double now_ = 0.0;
    double sum_ = 0.0;
    TimeSource timeSource_;
};

}  // namespace sarnox
