// The groups library: start-up through the caches, records, group creation, files added and removed.
//
// Implementation notes: the two caches always describe the entries held, so
// they are rewritten (each atomically) after every change of the entries, not
// only at exit. The records are rebuilt from the entries after every change,
// and the attached Factory hears of each record that went away; records added
// are announced by the caller of the change (addGroupFile) or found by the
// Factory's own comparison (rescan).
#include "factory/GroupFactory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include <sys/stat.h>

#include "engine/BoardLayout.h"
#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "factory/Catalog.h"
#include "factory/Factory.h"
#include "factory/GroupFolder.h"
#include "factory/GroupsCache.h"
#include "factory/XMLSerializer.h"
#include "factory/XmlParser.h"
#include "platform/AppConfig.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Log.h"

namespace sarnox {
namespace {

/// The file list of even a very large library stays far below this.
constexpr size_t maxFileListBytes = static_cast<size_t>(64) << 20;

bool isRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

/// Makes the folder when it is missing; true when a folder is there afterwards.
bool ensureFolder(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

GroupFactory::GroupFactory() : GroupFactory(AppConfig::instance().readString("/base_dir", "")) {}

GroupFactory::GroupFactory(const std::string& baseDirectory) : baseDirectory_(baseDirectory) {
    while (baseDirectory_.size() > 1 && baseDirectory_.back() == '/') baseDirectory_.pop_back();
    startUp();
}

GroupFactory::~GroupFactory() { forgetInstance(this); }

// ---------------------------------------------------------------------------
// Start-up

void GroupFactory::startUp() {
    // Without a base directory there is no library: nothing is made anywhere.
    if (baseDirectory_.empty()) return;
    const std::string folder = baseDirectory_ + "/groups";
    if (!ensureFolder(folder)) return;
    groupsFolder_ = folder;
    groupsCachePath_ = baseDirectory_ + "/groups.cache";
    fileListPath_ = baseDirectory_ + "/groupsfilelist.cache";
    dtdFolder_ = baseDirectory_ + "/layouts";

    // A missing cache, or a "groups.cache" that does not read (reported by
    // loadCatalog), means the entries cannot be trusted: parse everything.
    if (!isRegularFile(groupsCachePath_) || !isRegularFile(fileListPath_) ||
        !loadCatalog("file://" + groupsCachePath_, entries_, dtdFolder_, CatalogSource::Library)) {
        entries_.clear();
        rescan();
        return;
    }

    readFileList();
    std::vector<std::string> parse;
    std::vector<std::string> forget;
    findChangedFiles(listGroupFiles(groupsFolder_), parse, forget);
    if (!parse.empty() || !forget.empty()) {
        // A file parsed anew replaces whatever entry the cache still held for it.
        std::vector<std::string> dropped = forget;
        dropped.insert(dropped.end(), parse.begin(), parse.end());
        forgetFiles(dropped);
        if (!parse.empty()) {
            for (CatalogEntry& entry : rebuildGroupsCache(parse, GroupParseMode::Interactive, dtdFolder_)) {
                stampFile(entry.url());
                entries_.push_back(std::move(entry));
            }
        }
        saveFileList();
        saveGroupsCache();
    }
    buildCatalog();
}

void GroupFactory::findChangedFiles(const std::vector<std::string>& listed, std::vector<std::string>& parse,
                                    std::vector<std::string>& forget) const {
    std::set<std::string> seen;
    for (const std::string& path : listed) {
        auto stamped = stamps_.find(path);
        if (stamped == stamps_.end()) {
            parse.push_back(path);
            continue;
        }
        seen.insert(path);
        const std::optional<FileStamp> now = readFileStamp(path);
        if (!now) continue;
        if (*now != stamped->second) {
            forget.push_back(path);
            parse.push_back(path);
        }
    }
    for (const auto& stamp : stamps_) {
        if (seen.count(stamp.first) == 0) forget.push_back(stamp.first);
    }
}

void GroupFactory::forgetFiles(const std::vector<std::string>& paths) {
    const std::set<std::string> gone(paths.begin(), paths.end());
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const CatalogEntry& entry) { return gone.count(entry.url()) != 0; }),
                   entries_.end());
    for (const std::string& path : gone) stamps_.erase(path);
}

bool GroupFactory::stampFile(const std::string& path) {
    std::optional<FileStamp> stamp = readFileStamp(path);
    if (!stamp) return false;
    stamps_[path] = std::move(*stamp);
    return true;
}

// ---------------------------------------------------------------------------
// Caches

void GroupFactory::readFileList() {
    std::string bytes;
    std::string error;
    if (!readFileBytes(fileListPath_, bytes, error, maxFileListBytes)) {
        logErrorLine(error);
        return;
    }
    for (auto& [path, stamp] : parseFileList(bytes)) stamps_[path] = std::move(stamp);
}

void GroupFactory::saveFileList() {
    if (fileListPath_.empty()) return;
    try {
        AtomicFileWriter::writeFile(fileListPath_, fileListText(stamps_));
    } catch (const FileWriteError& error) {
        logErrorLine(error.what());
    }
}

void GroupFactory::saveGroupsCache() {
    if (groupsCachePath_.empty()) return;
    try {
        writeCatalog(entries_, groupsCachePath_);
    } catch (const FileWriteError& error) {
        logErrorLine(error.what());
    }
}

// ---------------------------------------------------------------------------
// Records

void GroupFactory::buildCatalog() {
    records_.clear();
    for (const CatalogEntry& entry : entries_) {
        const CatalogRecord record = groupRecord(entry);
        // An equal record of a later entry replaces the earlier one, fields and file.
        records_.erase(record);
        records_.emplace(record, entry.url());
    }
}

void GroupFactory::withdrawRecordsMissingFrom(const std::map<CatalogRecord, std::string>& before) {
    if (!factory_) return;
    for (const auto& old : before) {
        if (records_.count(old.first) == 0) factory_->removeEntry(old.first);
    }
}

std::vector<CatalogRecord> GroupFactory::catalog() {
    std::vector<CatalogRecord> records;
    records.reserve(records_.size());
    for (const auto& record : records_) records.push_back(record.first);
    return records;
}

std::string GroupFactory::fileOf(const CatalogRecord& record) const {
    auto found = records_.find(record);
    return found == records_.end() ? std::string() : found->second;
}

std::uint64_t GroupFactory::counterOf(const std::string& typeId) const {
    auto found = nameCounters_.find(typeId);
    return found == nameCounters_.end() ? 0 : found->second;
}

// ---------------------------------------------------------------------------
// Making groups

std::unique_ptr<Gizmol> GroupFactory::create(const std::string& typeId) {
    const std::uint64_t n = nameCounters_[typeId]++;

    // Equal type ids in several records (several display paths): the last in
    // record order is the group made; only its file is read.
    std::string file;
    for (const auto& record : records_) {
        if (record.first.typeId == typeId) file = record.second;
    }
    if (file.empty()) return nullptr;

    // A group file holding a module of its own type, directly or through
    // other group files, would load itself without end: the inner request
    // gives no module, and the reader skips that element.
    if (!loading_.insert(file).second) {
        logErrorLine("Group file \"" + file + "\" contains its own type " + typeId + "; the inner module is skipped");
        return nullptr;
    }
    struct LoadingMark {
        std::set<std::string>& loading;
        const std::string& file;
        ~LoadingMark() { loading.erase(file); }
    } mark{loading_, file};

    XMLSerializer reader(0, true);
    std::unique_ptr<BoardLayout> layout = reader.load(file);
    if (!layout) return nullptr;
    std::unique_ptr<GizmolGroup> group = layout->takeRootGroup();
    if (!group) return nullptr;
    group->setType(typeId);
    group->setName(group->getName() + "_" + std::to_string(n));
    return group;
}

// ---------------------------------------------------------------------------
// Rescanning, adding and removing

void GroupFactory::rescan() {
    if (groupsFolder_.empty()) return;
    const std::vector<std::string> files = listGroupFiles(groupsFolder_);
    stamps_.clear();
    for (const std::string& path : files) stampFile(path);
    entries_ = rebuildGroupsCache(files, GroupParseMode::Interactive, dtdFolder_);
    saveFileList();
    saveGroupsCache();
    buildCatalog();
}

bool GroupFactory::addGroupFile(const std::string& path, CatalogEntry& entry) {
    std::vector<CatalogEntry> read = rebuildGroupsCache({path}, GroupParseMode::Quiet, dtdFolder_);
    if (read.empty()) return false;
    CatalogEntry added = std::move(read.front());

    // The new entry replaces the entries of its type and of its file.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const CatalogEntry& old) {
                                      return old.url() == path ||
                                             (!added.typeId().empty() && old.typeId() == added.typeId());
                                  }),
                   entries_.end());
    entries_.push_back(added);
    entry = added;

    const std::map<CatalogRecord, std::string> before = records_;
    buildCatalog();
    if (!groupsFolder_.empty()) {
        stampFile(path);
        saveFileList();
        saveGroupsCache();
    }
    withdrawRecordsMissingFrom(before);
    if (factory_) factory_->addEntry(this, groupRecord(added));
    return true;
}

void GroupFactory::removeGroupFile(const std::string& path) {
    const size_t count = entries_.size();
    forgetFiles({path});
    const std::map<CatalogRecord, std::string> before = records_;
    buildCatalog();
    if (!groupsFolder_.empty()) {
        saveFileList();
        if (entries_.size() != count) saveGroupsCache();
    }
    withdrawRecordsMissingFrom(before);
}

void GroupFactory::release() {
    nameCounters_.clear();
    records_.clear();
    saveGroupsCache();
}

}  // namespace sarnox
