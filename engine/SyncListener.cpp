// Following a tempo source.
#include "engine/SyncListener.h"

#include "engine/EngineLock.h"
#include "engine/SyncSource.h"

namespace sarnox {

SyncListener::~SyncListener() {
    if (!source_) return;
    EngineLockGuard guard;
    if (source_) source_->removeListenerLocked(this);
    source_ = nullptr;
    info_ = nullptr;
}

void SyncListener::syncTick(const SyncInfo* info) {
    info_ = info;
    if (relay_) relay_->relaySync(info);
}

void SyncListener::sourceGone() {
    EngineLockGuard guard;
    source_ = nullptr;
    // The information points into the departing source's block.
    forgetInfo();
}

void SyncListener::setSyncSource(SyncSource* source) {
    EngineLockGuard guard;
    if (source_) source_->removeListenerLocked(this);
    source_ = source;
    // The old source may be destroyed later without telling this listener, so
    // its block must not be read any more.
    forgetInfo();
}

void SyncListener::forgetInfo() {
    info_ = nullptr;
    if (relay_) relay_->notifyNoSync();
}

}  // namespace sarnox
