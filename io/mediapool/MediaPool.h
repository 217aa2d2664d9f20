// The media pool: the process-wide set of audio files held for the modules that play them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "io/mediapool/MediaLoadResult.h"

namespace sarnox {

/// Holds audio files by path. A path is the key of a pooled file everywhere:
/// the same file reached through two spellings of its path is pooled twice.
/// Each path has a use count of the modules playing it; a file in use cannot
/// be unloaded.
///
/// What stands here is what layouts need: pooling and unpooling paths, the
/// ordered list of pooled paths that layouts write, and the use counts. A
/// path is pooled only when it names a regular file that can be read; the
/// audio data themselves, the short names and the users that hear of loads
/// join when the audio-file modules arrive.
///
/// Threads: GUI thread only.
class MediaPool : public Singleton<MediaPool> {
public:
    /// Pools the file at the path. NotFound when nothing exists there,
    /// NotAudio when it is not a regular file (a folder, a device, a pipe),
    /// Failed when it cannot be read, AlreadyPooled when the path is pooled
    /// already; otherwise the path is pooled with use count 0 and Loaded.
    /// GUI thread; takes no lock.
    MediaLoadResult load(const std::string& path);

    /// Removes the path from the pool; false when it is not pooled or its use
    /// count is not 0. GUI thread; takes no lock.
    bool unload(const std::string& path);

    /// True when the path is pooled. GUI thread; takes no lock.
    bool contains(const std::string& path) const;

    /// Every pooled path, in ascending byte order of the path strings.
    /// GUI thread; takes no lock.
    std::vector<std::string> loadedPaths() const;

    /// Adds 1 to the path's use count (an absent count starts from 0).
    /// GUI thread; takes no lock.
    void incrementUseCount(const std::string& path);

    /// Subtracts 1 from the path's use count (an absent count starts from 0).
    /// GUI thread; takes no lock.
    void decrementUseCount(const std::string& path);

    /// The path's use count (0 when it has none). GUI thread; takes no lock.
    int useCount(const std::string& path) const;

    /// Empties the pool without looking at use counts (shut-down, tests).
    /// GUI thread; takes no lock.
    void unloadAll();

private:
    friend class Singleton<MediaPool>;
    MediaPool() = default;

    /// One pooled file. The audio data will be held here.
    struct PooledFile {};

    std::map<std::string, PooledFile> files_;
    std::map<std::string, int> useCounts_;
};

}  // namespace sarnox
