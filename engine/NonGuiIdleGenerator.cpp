// Broadcasting idle time to NonGuiIdleListeners.
#include "engine/NonGuiIdleGenerator.h"

#include <algorithm>

#include "engine/EngineLock.h"

namespace sarnox {

void NonGuiIdleGenerator::addListener(NonGuiIdleListener* listener) {
    if (!listener) return;
    EngineLockGuard guard;
    listeners_.push_back(listener);
}

bool NonGuiIdleGenerator::removeListener(NonGuiIdleListener* listener) {
    if (!listener) return false;
    EngineLockGuard guard;
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end()) return false;
    listeners_.erase(found);
    return true;
}

void NonGuiIdleGenerator::idle() {
    // The length is read again after every call: listeners may add or remove
    // entries from inside their own call.
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->idle();
}

}  // namespace sarnox
