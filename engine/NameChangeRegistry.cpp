// The process-wide list of rename listeners.
#include "engine/NameChangeRegistry.h"

#include <algorithm>

#include "engine/NameChangeListener.h"

namespace sarnox {

void NameChangeRegistry::addListener(NameChangeListener* listener) {
    if (listener) listeners_.push_back(listener);
}

void NameChangeRegistry::removeListener(NameChangeListener* listener) {
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end()) return;
    if (announcing_ > 0)
        *found = nullptr;  // the walk in progress erases it
    else
        listeners_.erase(found);
}

void NameChangeRegistry::clear() {
    if (announcing_ > 0)
        std::fill(listeners_.begin(), listeners_.end(), nullptr);
    else
        listeners_.clear();
}

void NameChangeRegistry::announce(NamedObject* object, const std::string& oldName, const std::string& newName) {
    ++announcing_;
    // Walk by position and read the length again after every call: a listener
    // may add or remove listeners while it is told.
    for (std::size_t i = 0; i < listeners_.size();) {
        NameChangeListener* listener = listeners_[i];
        if (!listener) {
            if (announcing_ == 1) {
                listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i;  // a nested walk leaves it for the outermost one
            continue;
        }
        listener->nameChanged(object, oldName, newName);
        ++i;
    }
    --announcing_;
}

}  // namespace sarnox
