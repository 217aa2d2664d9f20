// The media pool: the process-wide set of audio files held in memory for the modules that play them.
#include "io/mediapool/MediaPool.h"

#include <sys/stat.h>

#include "io/audiofile/QvAudioFile.h"
#include "io/audiofile/SampleFormat.h"
#include "platform/Log.h"

namespace sarnox {

MediaPool::MediaPool() = default;

MediaPool::~MediaPool() = default;

MediaLoadResult MediaPool::load(const std::string& path) {
    struct stat status {};
    // Existence is checked before the pool, so a vanished path answers NotFound even when it is
    // pooled; an empty path is NotFound too.
    if (path.empty() || ::stat(path.c_str(), &status) != 0) return MediaLoadResult::NotFound;
    if (files_.count(path) != 0) return MediaLoadResult::AlreadyPooled;

    auto file = std::make_unique<QvAudioFile>(path);
    if (loadByteLimit_ != 0) file->setLoadByteLimit(loadByteLimit_);
    if (!file->OpenHeader()) return MediaLoadResult::NotAudio;
    // A load answer of 2 means Failed and any other non-zero answer Cancelled; on any early return
    // the unique_ptr deletes the file, so nothing stays pooled.
    const int loaded = file->load();
    if (loaded == 2) return MediaLoadResult::Failed;
    if (loaded != 0) return MediaLoadResult::Cancelled;

    files_.emplace(path, std::move(file));
    // A new count of 0 replaces any count left for the same path before.
    useCounts_[path] = 0;
    // Asked after the file is in files_, so the name is recorded, and before names_ takes it: with
    // /a/x.wav pooled as x.wav, /b/x.wav is named /b/x.wav.
    const std::string name = shortName(path);
    names_[name] = path;
    // A copy: a user may not change the set, but must not invalidate the walk either.
    const std::set<MediaPoolUser*> users = users_;
    for (MediaPoolUser* user : users) user->fileLoaded(path, name);
    return MediaLoadResult::Loaded;
}

bool MediaPool::unload(const std::string& path) {
    // Releases posted from the processing thread are applied first, so a file its last player let
    // go of can leave now.
    applyPostedReleases();
    auto file = files_.find(path);
    if (file == files_.end()) return false;
    if (useCount(path) != 0) return false;
    const std::string name = shortName(path);
    files_.erase(file);
    const std::set<MediaPoolUser*> users = users_;
    for (MediaPoolUser* user : users) user->fileUnloaded(path, name);
    auto named = names_.find(name);
    // The name is dropped only while it still maps to this path, leaving any other file's entry
    // alone.
    if (named != names_.end() && named->second == path) names_.erase(named);
    shortNames_.erase(path);
    useCounts_.erase(path);
    return true;
}

void MediaPool::unloadAll() {
    // Nothing plays any more: posted releases are moot.
    const QvAudioFile* released = nullptr;
    // The ring is drained so that no stale pointer is applied to a later pool.
    while (postedReleases_.pop(released)) {
    }
    files_.clear();
    users_.clear();
    useCounts_.clear();
    names_.clear();
    shortNames_.clear();
}

bool MediaPool::contains(const std::string& path) const { return files_.count(path) != 0; }

std::vector<std::string> MediaPool::loadedPaths() const {
    std::vector<std::string> paths;
    paths.reserve(files_.size());
    // The map keeps paths sorted, which gives the ascending order.
    for (const auto& entry : files_) paths.push_back(entry.first);
    return paths;
}

QvAudioFile* MediaPool::audioFile(const std::string& path) const {
    auto file = files_.find(path);
    return file == files_.end() ? nullptr : file->second.get();
}

std::string MediaPool::shortName(const std::string& path) {
    auto known = shortNames_.find(path);
    // A recorded name is answered as is, even after the file that made it differ has left.
    if (known != shortNames_.end()) return known->second;
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string name = names_.count(base) == 0 ? base : path;
    // Only pooled paths keep their name: an unpooled one is asked again when it is pooled.
    if (files_.count(path) != 0) shortNames_[path] = name;
    return name;
}

std::string MediaPool::pathForName(const std::string& name) const {
    auto named = names_.find(name);
    // An unknown name comes back unchanged, so a stored path passes through too.
    return named == names_.end() ? name : named->second;
}

void MediaPool::addUser(MediaPoolUser* user) {
    if (user) users_.insert(user);
}

void MediaPool::removeUser(MediaPoolUser* user) { users_.erase(user); }

// operator[] makes a count of 0 for an unknown path; counts may go below 0.
void MediaPool::incrementUseCount(const std::string& path) { ++useCounts_[path]; }

void MediaPool::decrementUseCount(const std::string& path) { --useCounts_[path]; }

int MediaPool::useCount(const std::string& path) {
    applyPostedReleases();
    auto count = useCounts_.find(path);
    return count == useCounts_.end() ? 0 : count->second;
}

void MediaPool::postRelease(const QvAudioFile* file) {
    if (file) postedReleases_.push(file);
}

void MediaPool::applyPostedReleases() {
    const QvAudioFile* released = nullptr;
    while (postedReleases_.pop(released)) {
        // A pooled file is never deleted while counted, so the pointer is still the pool's.
        for (const auto& entry : files_) {
            if (entry.second.get() == released) {
                decrementUseCount(entry.first);
                break;
            }
        }
    }
}

void MediaPool::fileDialogWildcard() {
    int count = 0;
    // When the query fails, count stays 0 and the wildcard holds only "All Files|*.*".
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    std::string wildcard = "All Files|*.*";
    for (int index = 0; index < count; ++index) {
        SF_FORMAT_INFO format{};
        format.format = index;
        // Formats the library will not describe are skipped.
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &format, sizeof format) != 0) continue;
        const std::string name = format.name ? format.name : "";
        const std::string extension = format.extension ? format.extension : "";
        logLine(name + " " + " (extension: " + extension + ")");
        formatNames_[format.format] = name;
        // A format named WAV with extension wav adds "|WAV (*.wav)|*.wav".
        wildcard += "|" + name + " (*." + extension + ")|*." + extension;
    }
    wildcard_ = wildcard;
}

std::string MediaPool::formatName(const SF_INFO& info) {
    // Only the major-format bits select the name; the subtype bits are ignored.
    auto known = formatNames_.find(info.format & formatcode::majorMask);
    return known == formatNames_.end() ? std::string() : known->second;
}

}  // namespace sarnox
