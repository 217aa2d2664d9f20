// A tempo source: publishes a SyncInfo block to its followers once per block.
#pragma once

#include <string>
#include <vector>

#include "engine/NamedObject.h"
#include "engine/SyncInfo.h"

namespace sarnox {

class SyncListener;

/// The publishing side of tempo and transport.
///
/// The source has a name of its own (the sync menu shows it), set by the module
/// that is the source. Its listener list is changed only under the engine lock
/// and walked by tick() on the processing thread, which holds the lock.
class SyncSource : public virtual NamedObject {
public:
    /// A new source with the next running number and a zeroed block.
    /// selfAsListener is this same object's SyncListener part when the class
    /// is both (it then relays what it receives instead of ticking itself).
    explicit SyncSource(SyncListener* selfAsListener = nullptr);

    /// Tells every listener the source is gone, then leaves the source manager's lists.
    /// GUI thread; takes the engine lock.
    ~SyncSource() override;

    /// syncTick(null) on every listener, in list order. Processing thread only; does not allocate.
    virtual void notifyNoSync();

    /// Once per block: unless this source itself follows another one, hands its
    /// own block to every listener. Sources that produce time fill the block
    /// first and then call this. Processing thread only; does not allocate.
    virtual void tick();

    /// syncTick(info) on every listener, in list order. Processing thread only; does not allocate.
    virtual void relaySync(const SyncInfo* info);

    /// The unique id of the module that is this source. Any thread; lock-free.
    virtual const std::string& getOwnerId() const = 0;

    /// Appends a listener unless it is already there; null is ignored.
    /// GUI thread; takes the engine lock.
    void addListener(SyncListener* listener);

    /// addListener for a caller that holds the lock. GUI thread; caller holds the engine lock.
    void addListenerLocked(SyncListener* listener);

    /// Removes the first entry equal to the listener. GUI thread; takes the engine lock.
    void removeListener(SyncListener* listener);

    /// removeListener for a caller that holds the lock. GUI thread; caller holds the engine lock.
    void removeListenerLocked(SyncListener* listener);

    /// The running number given at construction (0 for the first source of
    /// the run, never reused). Any thread; lock-free.
    int getNumber() const { return number_; }

    /// The listeners, in order. GUI thread; caller holds the engine lock.
    const std::vector<SyncListener*>& getListeners() const { return listeners_; }

    /// This source's own block, which the source fills before tick().
    /// Processing thread only; does not allocate.
    SyncInfo& getOwnSyncInfo() { return syncInfo_; }

private:
    std::vector<SyncListener*> listeners_;
    SyncInfo syncInfo_;
    int number_;
    SyncListener* selfListener_;
};

}  // namespace sarnox
