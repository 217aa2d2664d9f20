// The clock listener list and its broadcasts.
#include "engine/Clock.h"

#include "engine/EngineLock.h"

namespace sarnox {

void Clock::addListener(ClockListener* listener) {
    // The guard holds the engine lock only for this call; callers already under the lock use
    // addListenerLocked.
    EngineLockGuard guard;
    addListenerLocked(listener);
}

void Clock::addListenerLocked(ClockListener* listener) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    listeners_.add(listener);
}

bool Clock::removeListener(ClockListener* listener) {
    EngineLockGuard guard;
    return removeListenerLocked(listener);
}

bool Clock::removeListenerLocked(ClockListener* listener) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    // While a broadcast walks the list, the entry is only blanked and the walk erases it, so a
    // listener can remove itself from its own tick.
    return listeners_.remove(listener);
}

void Clock::tick(std::int64_t timeSamples) {
    GIZMOL_ASSERT_ENGINE_LOCKED();  // the block routine holds it for the whole block
    listeners_.forEach([timeSamples](ClockListener* listener) { listener->tick(timeSamples); });
}

void Clock::start(std::int64_t timeSamples) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    // Start and stop assert the lock rather than take it, because DeviceManager::start and stop
    // call them while already holding it.
    listeners_.forEach([timeSamples](ClockListener* listener) { listener->start(timeSamples); });
}

void Clock::stop(std::int64_t timeSamples) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    listeners_.forEach([timeSamples](ClockListener* listener) { listener->stop(timeSamples); });
}

}  // namespace sarnox
