// The FFT hop clock: counts blocks and tells the spectral modules when a frame is due.
#include "engine/FFTSynch.h"

#include <algorithm>
#include <cmath>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"

namespace sarnox {

int FFTSynch::hopTicksFor(int fftSize, int overlap, int blockSize) {
    // With fftSize 1024, overlap 4 and 64-sample blocks, 1024 / 4 / 64 = 4 blocks per hop. With
    // 100-sample blocks, 2.56 rounds up to 3, so frames never come faster than the hop asks.
    const double blocks = std::ceil(static_cast<double>(fftSize) / overlap / blockSize);
    return std::max(1, static_cast<int>(blocks));
}

FFTSynch& FFTSynch::instance() {
    // Once the instance exists, this returns without any lock; only creation takes the engine
    // lock, before the singleton's own lock.
    if (FFTSynch* existing = existingInstance()) return *existing;
    EngineLockGuard guard;
    return Singleton<FFTSynch>::instance();
}

void FFTSynch::release() {
    EngineLockGuard guard;
    Singleton<FFTSynch>::release();
}

FFTSynch::FFTSynch()
    : hopTicks_(hopTicksFor(StaticDSP::fftSize, StaticDSP::fftOverlap, StaticDSP::bufferSize)) {
    DeviceManager::instance().addListener(this);
}

FFTSynch::~FFTSynch() {
    if (DeviceManager* clock = DeviceManager::existingInstance()) clock->removeListener(this);
}

void FFTSynch::addListener(FFTSynchListener* listener) {
    EngineLockGuard guard;
    addListenerLocked(listener);
}

void FFTSynch::addListenerLocked(FFTSynchListener* listener) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    listeners_.add(listener);
}

bool FFTSynch::removeListener(FFTSynchListener* listener) {
    EngineLockGuard guard;
    return removeListenerLocked(listener);
}

bool FFTSynch::removeListenerLocked(FFTSynchListener* listener) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    return listeners_.remove(listener);
}

void FFTSynch::tick(std::int64_t timeSamples) {
    GIZMOL_ASSERT_ENGINE_LOCKED();  // the block routine holds it for the whole block
    // The counter is incremented before the test, so with hopTicks 1 every block broadcasts and
    // with 4 every fourth block does. The counter resets only after the broadcast has run.
    if (++tickCounter_ < hopTicks_) return;
    listeners_.forEach([timeSamples](FFTSynchListener* listener) { listener->fftHop(timeSamples); });
    tickCounter_ = 0;
}

}  // namespace sarnox
