// The tempo sources the clock ticks each block and those the sync menu offers.
#pragma once

#include <vector>

#include "engine/Singleton.h"

namespace sarnox {

class SyncSource;

/// Two lists of tempo sources, not owned: the ticked ones (ticked once per
/// block before any output is pulled) and the selectable ones (the patchbay's
/// sync menu). Both change only under the engine lock; the processing thread
/// walks the ticked list inside its block.
class SyncSourceManager : public Singleton<SyncSourceManager> {
public:
    /// Appends the source to the ticked list and to the selectable list, each
    /// unless present. GUI thread; takes the engine lock.
    void registerSource(SyncSource* source);

    /// When the source is ticked: removes it there and from the selectable
    /// list, true. Otherwise false and the selectable list is left alone.
    /// GUI thread; takes the engine lock.
    bool unregisterSource(SyncSource* source);

    /// Appends the source to the selectable list unless present. GUI thread; takes the engine lock.
    void addSelectableSource(SyncSource* source);

    /// Removes the source from the selectable list; false when absent.
    /// GUI thread; takes the engine lock.
    bool removeSelectableSource(SyncSource* source);

    /// The sources the sync menu offers, in order. GUI thread; caller holds the engine lock.
    const std::vector<SyncSource*>& getSelectableSources() const { return selectableSources_; }

    /// The sources ticked each block, in order. GUI thread; caller holds the engine lock.
    const std::vector<SyncSource*>& getTickedSources() const { return tickedSources_; }

    /// SyncSource::tick on every ticked source, in order (the clock master's
    /// block start). Processing thread only; does not allocate.
    void tickSources();

    /// Drops the source from both lists without the bookkeeping of
    /// unregisterSource (a source's destructor). GUI thread; caller holds the engine lock.
    void forgetSourceLocked(SyncSource* source);

private:
    friend class Singleton<SyncSourceManager>;
    SyncSourceManager() = default;

    std::vector<SyncSource*> tickedSources_;
    std::vector<SyncSource*> selectableSources_;
};

}  // namespace sarnox
