// The system timer: one block per period of the platform timer, with its CPU load.
#include "engine/SysTimer.h"

#include <cmath>
#include <string>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"
#include "platform/Log.h"

namespace sarnox {

SysTimer::SysTimer(DeviceManager& manager) : manager_(manager) {}

SysTimer::~SysTimer() { timer_.stop(); }

// Multiplies in single precision and rounds with lround: 256 samples at 44100 Hz gives 256 ×
// 0.0000226757 × 1000 = 5.805, logged as 6.
int SysTimer::periodMsFor(int blockSizeSamples, int sampleRateHz) {
    const float periodMs = static_cast<float>(blockSizeSamples) * (1.0f / static_cast<float>(sampleRateHz)) * 1000.0f;
    return static_cast<int>(std::lround(periodMs));
}

bool SysTimer::start() {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    logLine("SysTimer started with " + std::to_string(periodMsFor(StaticDSP::bufferSize, StaticDSP::sampleRate)) +
            " ms");
    const double periodSeconds = static_cast<double>(StaticDSP::bufferSize) / StaticDSP::sampleRate;
    // The factor is stored before the running check, so it follows the current block size and rate
    // even when start then returns false.
    loadFactor_.store(static_cast<float>(1.0 / periodSeconds), std::memory_order_relaxed);
    if (timer_.isRunning()) return false;
    // The test switch is checked first, so a refused start never reaches the platform timer; the
    // tick lambda captures this.
    if (refuseStarts_.load(std::memory_order_relaxed) || !timer_.start(periodSeconds, [this] { onTimer(); })) {
        logErrorLine("SysTimer: the platform refused a periodic timer");
        return false;
    }
    return true;
}

void SysTimer::stop() {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    if (!timer_.isRunning()) return;
    timer_.stop();
    logLine("SysTimer stopped!");
}

void SysTimer::onTimer() {
    const double startSeconds = StaticDSP::now();
    // A block that did not run leaves the previous CPU load in place.
    if (manager_.runBlock(*this) != BlockResult::Ran) return;
    const double endSeconds = StaticDSP::now();
    // Processing seconds times blocks per second: 2.9 ms of work on a 5.8 ms block gives a load of
    // about 0.5.
    manager_.setCpuLoad(static_cast<float>((endSeconds - startSeconds) * loadFactor()));
}

}  // namespace sarnox
