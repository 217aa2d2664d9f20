// The follower side of tempo sources: every module may follow one source.
#pragma once

namespace sarnox {

class SyncSource;
struct SyncInfo;

/// Follows at most one tempo source and keeps the last block it received.
///
/// Attach with setSyncSource(s) followed by s->addListener(this); detach with
/// sourceGone() and s->removeListener(this). The processing thread reads
/// getSyncInfo() while it processes; it is meaningful only while a source is set.
///
/// A class that is both a listener and a source (a group relaying its
/// upstream's tempo to the modules inside it) passes itself to the SyncSource
/// constructor; syncTick then relays what it receives.
class SyncListener {
public:
    SyncListener() = default;
    /// Leaves the source this listener follows. GUI thread; takes the engine lock.
    virtual ~SyncListener();
    SyncListener(const SyncListener&) = delete;
    SyncListener& operator=(const SyncListener&) = delete;

    /// Receives this block's tempo information (null: the source has none);
    /// a relaying listener passes it on to its own listeners.
    /// Processing thread only; does not allocate.
    virtual void syncTick(const SyncInfo* info);

    /// Forgets the source and the information received from it, without
    /// touching any listener list (the source's destructor calls it).
    /// GUI thread; takes the engine lock.
    virtual void sourceGone();

    /// Leaves the current source's listener list and follows the given one
    /// (null: none); the caller then adds this listener to the new source.
    /// The last information received is forgotten.
    /// GUI thread; takes the engine lock.
    virtual void setSyncSource(SyncSource* source);

    /// The source followed, or null. Any thread; lock-free.
    virtual SyncSource* getSyncSource() const { return source_; }

    /// The last tempo information received, or null. Read it only while a
    /// source is set. Processing thread only; does not allocate.
    const SyncInfo* getSyncInfo() const { return info_; }

private:
    friend class SyncSource;

    /// Drops the stored information; a relaying listener tells its own
    /// listeners that there is none.
    void forgetInfo();

    SyncSource* source_ = nullptr;
    const SyncInfo* info_ = nullptr;
    SyncSource* relay_ = nullptr;  // this object's own source part, when it has one
};

}  // namespace sarnox
