// The media pool: the process-wide set of audio files held in memory for the modules that play them.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "engine/SpscRing.h"
#include "io/mediapool/MediaLoadResult.h"
#include "io/mediapool/MediaPoolUser.h"

namespace sarnox {

class QvAudioFile;

/// Holds audio files whole in memory (QvAudioFile), keyed by path: the same
/// file reached through two spellings of its path is pooled twice. Each
/// pooled file has a short name (its file name, or its whole path when
/// another pooled file already goes by that file name) and a use count of the
/// modules playing it; a file in use cannot be unloaded. Registered
/// MediaPoolUser objects hear of every load and unload.
///
/// A module that plays a pooled file takes audioFile(path), increments the
/// use count, reads the arrays on the processing thread without a lock, and
/// decrements the count when it lets go; a module letting go on the
/// processing thread posts the release (postRelease) instead.
///
/// Threads: the maps belong to the GUI thread. Only postRelease may be called
/// from the processing thread.
class MediaPool : public Singleton<MediaPool> {
public:
    /// Loads the file at the path whole into memory and pools it:
    /// NotFound (3) when nothing exists there; AlreadyPooled (2) when the path
    /// is pooled; NotAudio (4) when the library cannot read it as audio (a
    /// folder, pipe or device, an unknown format, a file of no frame, a header
    /// claiming more than the file holds); Cancelled (1) when the user
    /// cancelled the progress dialog of a long load and Failed (5) when the
    /// file is too large to hold, nothing pooled then; Loaded (0): the
    /// file is pooled with use count 0 and short name, and every user was told.
    /// GUI thread; takes no lock; allocates.
    MediaLoadResult load(const std::string& path);

    /// Largest channel data a load accepts, in bytes; 0 (the default) leaves
    /// each file's own limit, the machine's physical memory. GUI thread.
    void setLoadByteLimit(std::uint64_t bytes) { loadByteLimit_ = bytes; }

    /// Removes the file and tells every user; false (silently) when the path
    /// is not pooled or its use count is not 0. GUI thread; takes no lock.
    bool unload(const std::string& path);

    /// Deletes every pooled file whatever the use counts and forgets the
    /// users, counts and names (shut-down, after processing stopped; tests).
    /// GUI thread; no block may be running.
    void unloadAll();

    /// True when the path is pooled. GUI thread; takes no lock.
    bool contains(const std::string& path) const;

    /// Every pooled path, in ascending byte order of the path strings. GUI thread; takes no lock.
    std::vector<std::string> loadedPaths() const;

    /// The pooled file of the path, or null. GUI thread; takes no lock.
    QvAudioFile* audioFile(const std::string& path) const;

    /// The short name of a path: the part after its last "/" (the whole path
    /// without one); the whole path when another pooled file has that name
    /// already. Recorded for a pooled path on first request, so it never
    /// changes while the file stays pooled. GUI thread; takes no lock.
    std::string shortName(const std::string& path);

    /// The path pooled under a short name, or the name itself when no pooled
    /// file goes by it (so a module may keep either). GUI thread; takes no lock.
    std::string pathForName(const std::string& name) const;

    /// Registers a user once (again changes nothing); not owned. GUI thread; takes no lock.
    void addUser(MediaPoolUser* user);
    /// Unregisters a user if registered. GUI thread; takes no lock.
    void removeUser(MediaPoolUser* user);

    /// Add 1 to, or subtract 1 from, the path's use count (an absent count
    /// starts from 0; no bounds). GUI thread; takes no lock.
    void incrementUseCount(const std::string& path);
    void decrementUseCount(const std::string& path);

    /// The path's use count (0 when it has none), after the releases posted
    /// from the processing thread are applied. GUI thread; takes no lock.
    int useCount(const std::string& path);

    /// Posts the release of a pooled file by a module on the processing
    /// thread; the GUI thread subtracts it from the file's use count at its
    /// next look (useCount, unload, applyPostedReleases). When the queue is
    /// full the release is dropped and the file simply stays pooled.
    /// Processing thread only; does not allocate.
    void postRelease(const QvAudioFile* file);

    /// Applies the releases posted from the processing thread. GUI thread; takes no lock.
    void applyPostedReleases();

    /// Builds the open-file wildcard and the format names from the library's
    /// list of major formats, writing one line per format; start-up calls it
    /// once. GUI thread; takes no lock.
    void fileDialogWildcard();

    /// The wildcard: "All Files|*.*", then per major format
    /// "|<name> (*.<ext>)|*.<ext>". Empty before fileDialogWildcard. GUI thread; takes no lock.
    const std::string& getFileDialogWildcard() const { return wildcard_; }
    const std::string& audioWildcard() const { return wildcard_; }

    /// The name of the major format of a file (its format code masked with
    /// 0x0FFF0000), from the names fileDialogWildcard recorded; empty when
    /// unknown. GUI thread; takes no lock.
    std::string formatName(const SF_INFO& info);

    ~MediaPool() override;

private:
    friend class Singleton<MediaPool>;
    MediaPool();

    std::map<std::string, std::unique_ptr<QvAudioFile>> files_;
    std::set<MediaPoolUser*> users_;
    std::map<std::string, int> useCounts_;
    std::map<std::string, std::string> names_;       // short name -> path
    std::map<std::string, std::string> shortNames_;  // path -> short name
    std::map<int, std::string> formatNames_;
    std::string wildcard_;
    SpscRing<const QvAudioFile*, 256> postedReleases_;
    std::uint64_t loadByteLimit_ = 0;
};

}  // namespace sarnox
