// The lists of ticked and selectable tempo sources.
#include "engine/SyncSourceManager.h"

#include <algorithm>

#include "engine/EngineLock.h"
#include "engine/SyncSource.h"

namespace sarnox {

namespace {

// Matches by pointer identity with a linear search.
bool contains(const std::vector<SyncSource*>& list, SyncSource* source) {
    return std::find(list.begin(), list.end(), source) != list.end();
}

bool eraseFirst(std::vector<SyncSource*>& list, SyncSource* source) {
    auto found = std::find(list.begin(), list.end(), source);
    // Only the first match is erased; both add paths skip sources already present, so each list
    // holds a source at most once.
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

}  // namespace

void SyncSourceManager::registerSource(SyncSource* source) {
    if (!source) return;
    EngineLockGuard guard;
    // Registering again adds nothing, because each list is checked separately.
    if (!contains(tickedSources_, source)) tickedSources_.push_back(source);
    if (!contains(selectableSources_, source)) selectableSources_.push_back(source);
}

bool SyncSourceManager::unregisterSource(SyncSource* source) {
    EngineLockGuard guard;
    // The ticked list decides the result: a source added only through addSelectableSource returns
    // false here and stays selectable.
    if (!eraseFirst(tickedSources_, source)) return false;
    eraseFirst(selectableSources_, source);
    return true;
}

void SyncSourceManager::addSelectableSource(SyncSource* source) {
    if (!source) return;
    EngineLockGuard guard;
    if (!contains(selectableSources_, source)) selectableSources_.push_back(source);
}

bool SyncSourceManager::removeSelectableSource(SyncSource* source) {
    EngineLockGuard guard;
    return eraseFirst(selectableSources_, source);
}

void SyncSourceManager::tickSources() {
    // Takes no lock of its own; both lists change only under the engine lock.
    for (std::size_t i = 0; i < tickedSources_.size(); ++i) tickedSources_[i]->tick();
}

void SyncSourceManager::forgetSourceLocked(SyncSource* source) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    // Unlike unregisterSource, this clears both lists independently, so a source that is only
    // selectable is dropped too.
    eraseFirst(tickedSources_, source);
    eraseFirst(selectableSources_, source);
}

}  // namespace sarnox
