// The periodic timer that drives the blocks when no device does.
#pragma once

#include <atomic>

#include "engine/BlockDriver.h"
#include "platform/PeriodicTimer.h"

namespace sarnox {

class DeviceManager;

/// Drives the block cycle from the platform's periodic timer while no audio or
/// slave device is the running clock master. Each tick runs one block through
/// DeviceManager::runBlock (pulling nothing) and measures the CPU load.
///
/// The period is the true block duration (block size / sample rate), so that
/// processing keeps real time for small blocks; the log shows it rounded to
/// whole milliseconds.
class SysTimer : private BlockDriver {
public:
    /// A stopped timer for this device manager. GUI thread; caller holds the engine lock.
    explicit SysTimer(DeviceManager& manager);
    /// Stops the timer. GUI thread; caller holds the engine lock.
    ~SysTimer() override;

    SysTimer(const SysTimer&) = delete;
    SysTimer& operator=(const SysTimer&) = delete;

    /// The block period in whole milliseconds as logged: blockSize / sampleRate x 1000
    /// in single precision, rounded to nearest (256 at 44100 Hz gives 6, 32 at 96000 Hz 0).
    /// Any thread; lock-free.
    static int periodMsFor(int blockSizeSamples, int sampleRateHz);

    /// Logs "SysTimer started with <n> ms" and starts ticking at the true block
    /// period. False when it runs already or the platform refused the timer.
    /// GUI thread; caller holds the engine lock.
    bool start();

    /// When running: stops the timer and logs "SysTimer stopped!". Returns only when
    /// no tick is running and none will follow. GUI thread; caller holds the engine lock.
    void stop();

    /// True between a successful start() and stop(). Any thread; lock-free.
    bool isRunning() const { return timer_.isRunning(); }

    /// Makes every later start() fail as if the platform refused the timer (true),
    /// or work again (false). Tests only. Any thread; lock-free.
    static void refuseStartsForTests(bool refuse) { refuseStarts_.store(refuse, std::memory_order_relaxed); }

    /// 1 / block period in seconds, the factor that turns a block's processing time
    /// into a CPU load. Any thread; lock-free.
    float loadFactor() const { return loadFactor_.load(std::memory_order_relaxed); }

private:
    /// One period of the platform timer: one block and its CPU load.
    void onTimer();

    void pullOutputs(std::int64_t timeSamples) override {}
    void silenceOutputs() override {}

    DeviceManager& manager_;
    PeriodicTimer timer_;
    std::atomic<float> loadFactor_{0.0f};
    static inline std::atomic<bool> refuseStarts_{false};
};

}  // namespace sarnox
