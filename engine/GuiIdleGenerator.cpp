// Broadcasting idle time to GuiIdleListeners.
#include "engine/GuiIdleGenerator.h"

#include <algorithm>

#include "engine/EngineLock.h"

namespace sarnox {

void GuiIdleGenerator::addListener(GuiIdleListener* listener) {
    if (!listener) return;
    EngineLockGuard guard;
    listeners_.push_back(listener);
}

bool GuiIdleGenerator::removeListener(GuiIdleListener* listener) {
    if (!listener) return false;
    EngineLockGuard guard;
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end()) return false;
    listeners_.erase(found);
    return true;
}

void GuiIdleGenerator::idle() {
    // The length is read again after every call: listeners may add or remove
    // entries from inside their own call.
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->onGuiIdle();
}

}  // namespace sarnox
