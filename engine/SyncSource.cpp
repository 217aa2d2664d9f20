// Publishing tempo blocks to followers.
#include "engine/SyncSource.h"

#include <algorithm>
#include <atomic>

#include "engine/EngineLock.h"
#include "engine/SyncListener.h"
#include "engine/SyncSourceManager.h"

namespace sarnox {

namespace {
std::atomic<int> nextSourceNumber{0};
}

SyncSource::SyncSource(SyncListener* selfAsListener)
    : number_(nextSourceNumber.fetch_add(1, std::memory_order_relaxed)), selfListener_(selfAsListener) {
    if (selfListener_) selfListener_->relay_ = this;
}

SyncSource::~SyncSource() {
    EngineLockGuard guard;
    // Walk by position; a listener's sourceGone does not touch this list.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i]) listeners_[i]->sourceGone();
    }
    listeners_.clear();
    if (selfListener_) selfListener_->relay_ = nullptr;
    // A source that forgot to unregister must not stay in the lists the clock walks.
    if (SyncSourceManager* manager = SyncSourceManager::existingInstance()) manager->forgetSourceLocked(this);
}

void SyncSource::notifyNoSync() { relaySync(nullptr); }

void SyncSource::tick() {
    // A source that follows another one passes on its upstream's block as it arrives.
    if (selfListener_ && selfListener_->getSyncSource()) return;
    relaySync(&syncInfo_);
}

void SyncSource::relaySync(const SyncInfo* info) {
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i]) listeners_[i]->syncTick(info);
    }
}

void SyncSource::addListener(SyncListener* listener) {
    EngineLockGuard guard;
    addListenerLocked(listener);
}

void SyncSource::addListenerLocked(SyncListener* listener) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    if (!listener) return;
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
}

void SyncSource::removeListener(SyncListener* listener) {
    EngineLockGuard guard;
    removeListenerLocked(listener);
}

void SyncSource::removeListenerLocked(SyncListener* listener) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found != listeners_.end()) listeners_.erase(found);
}

}  // namespace sarnox
