/*
 * Finds plug-in libraries (regular files ending in ".so") under the VST folder and queries each
 * through a separate query program. Each registered plug-in becomes a module type whose id is its
 * unique id. Two cache files in the base directory, plug-in lines and file stamps, let later
 * starts skip querying: the constructor either scans everything or reads the caches and queries
 * only new and changed files. Maps keyed by library path, unique id and catalog record hold the
 * state, and buildCatalog() turns plug-in infos into the records that catalog() and create() use.
 */
#include "factory/VSTFactory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/AppConfig.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"
#include "vst/GizmolVST.h"

namespace sarnox {

namespace {

// The column header logged before each scan; every plugin's query row is logged after its path in
// these columns.
const char* const kLogHeader =
    "dll,longId,uniqueID,vendor,effname,product,numParams,numInputs,numOutputs,isSynth,canReceiveMidi,canSendMidi,"
    "canSendVstTimeInfo,canReceiveVstTimeInfo,canReplace";

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Recurses depth-first in sorted name order, so the list order is stable. stat follows links, and
// the device/inode set stops a folder reached twice, through a link or a loop, from being walked
// again.
void walk(const std::string& folder, std::set<std::pair<dev_t, ino_t>>& seen, std::vector<std::string>& out) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (!seen.insert({st.st_dev, st.st_ino}).second) return;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            walk(path, seen, out);
        else if (S_ISREG(st.st_mode) && endsWith(name, ".so"))
            out.push_back(path);
    }
}

// An empty path (no base directory) writes nothing. A failed write is logged, not thrown, so a
// scan goes on.
void writeWhole(const std::string& path, const std::string& text) {
    if (path.empty()) return;
    try {
        AtomicFileWriter::writeFile(path, text);
    } catch (const std::exception& e) {
        logErrorLine("Cannot write " + path + ": " + e.what());
    }
}

// Appends to the file; a file that cannot be opened is passed over without a word.
void appendText(const std::string& path, const std::string& text) {
    if (path.empty()) return;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) out << text;
}

}  // namespace

VSTFactory::VSTFactory(const std::string& queryProgram, int queryTimeoutMs)
    : queryProgram_(queryProgram.empty() ? defaultQueryProgram() : queryProgram), queryTimeoutMs_(queryTimeoutMs) {
    AppConfig& config = AppConfig::instance();
    vstFolder_ = config.readString("/VST/Path", "");
    if (vstFolder_.empty()) vstFolder_ = findVstFolder();
    // Without a base directory the caches are not kept (they would land in the
    // file system's root): every start scans.
    const std::string base = config.readString("/base_dir", "");
    if (!base.empty()) {
        fileListPath_ = base + "/vstfilelist.cache";
        cachePath_ = base + "/vst.cache";
    } else {
        logErrorLine("No base directory: the plug-in caches are not kept");
    }
    struct stat st;
    // Both cache files must exist, or everything is scanned. fullScan builds the catalog itself,
    // hence the early return.
    if (base.empty() || stat(fileListPath_.c_str(), &st) != 0 || stat(cachePath_.c_str(), &st) != 0) {
        fullScan(vstFolder_);
        return;
    }
    readCaches();
    // Only the value 2 (also the default) checks the files for changes; any other value trusts the
    // caches as read.
    if (config.readLong("/VST/AlwaysScan", 2) == 2) {
        std::vector<std::string> toQuery, toForget;
        findChangedFiles(toQuery, toForget);
        if (!toQuery.empty() || !toForget.empty()) {
            // Forgotten files leave both caches, which are rewritten whole before scanFiles
            // appends one line per queried file. The rewritten files therefore hold no line of a
            // file that is queried again.
            forgetFiles(toForget);
            saveCache();
            saveFileList();
            scanFiles(toQuery);
        }
    }
    buildCatalog();
}

// The configured path wins. Otherwise it takes the first existing folder from LXVST_PATH, then
// VST_PATH, then HOME's .lxvst and .vst, then the system folders. The result is written to the
// configuration, so later calls return it without searching.
std::string VSTFactory::findVstFolder() {
    AppConfig& config = AppConfig::instance();
    const std::string set = config.readString("/VST/Path", "");
    if (!set.empty()) return set;
    logLine("Finding VstPlugin folder...");
    std::vector<std::string> candidates;
    for (const char* variable : {"LXVST_PATH", "VST_PATH"}) {
        const char* value = std::getenv(variable);
        if (!value) continue;
        std::string list = value;
        std::size_t at = 0;
        while (at <= list.size()) {
            // Splits on ':' and drops empty pieces: "/a::/b" gives "/a" and "/b".
            std::size_t end = list.find(':', at);
            if (end == std::string::npos) end = list.size();
            if (end > at) candidates.push_back(list.substr(at, end - at));
            at = end + 1;
        }
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        candidates.push_back(std::string(home) + "/.lxvst");
        candidates.push_back(std::string(home) + "/.vst");
    }
    for (const char* folder : {"/usr/local/lib/lxvst", "/usr/local/lib/vst", "/usr/lib/lxvst", "/usr/lib/vst"})
        candidates.push_back(folder);
    // Used when no candidate exists, even if this folder is missing; with no base directory it is
    // "/VSTPlugins".
    std::string folder = config.readString("/base_dir", "") + "/VSTPlugins";
    for (const std::string& candidate : candidates) {
        if (isFolder(candidate)) {
            folder = candidate;
            break;
        }
    }
    config.writeString("/VST/Path", folder);
    return folder;
}

std::vector<std::string> VSTFactory::listLibraries(const std::string& folder) {
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<std::string> out;
    walk(folder, seen, out);
    return out;
}

void VSTFactory::readCaches() {
    std::vector<std::string> skipped;
    VstCacheFiles::parseCache(VstCacheFiles::readText(cachePath_), pluginInfos_, registeredIds_, &skipped);
    VstCacheFiles::parseFileList(VstCacheFiles::readText(fileListPath_), fileStamps_, &skipped);
    for (const std::string& line : skipped) logErrorLine("Plug-in cache line skipped: " + line);
}

void VSTFactory::saveCache() {
    logLine("Saving VST Cache");
    std::string text;
    for (const auto& [path, info] : pluginInfos_) text += VstCacheFiles::cacheLine(info);
    writeWhole(cachePath_, text);
    logLine("Saving VST Cache done");
}

void VSTFactory::saveFileList() {
    logLine("Saving VST Filelist Cache");
    std::string text;
    for (const auto& [path, stamp] : fileStamps_) text += VstCacheFiles::fileListLine(path, stamp);
    writeWhole(fileListPath_, text);
    logLine("Saving VST Filelist Cache done");
}

void VSTFactory::appendCacheLine(const VstPluginInfo& info) { appendText(cachePath_, VstCacheFiles::cacheLine(info)); }

// A file whose stamp cannot be read gets no line and no entry. It is then unknown at the next
// start and queried again.
void VSTFactory::appendFileListLine(const std::string& path) {
    VstFileStamp stamp;
    if (!VstCacheFiles::stampOf(path, &stamp)) return;
    const std::string line = VstCacheFiles::fileListLine(path, stamp);
    if (line.empty()) return;
    fileStamps_[path] = stamp;
    appendText(fileListPath_, line);
}

// Paths not in the stamps are queried, and known paths whose stamp changed are forgotten and
// queried. Known paths no longer under the folder are forgotten. A known file whose stamp cannot
// be read now is left as it is.
void VSTFactory::findChangedFiles(std::vector<std::string>& toQuery, std::vector<std::string>& toForget) {
    std::set<std::string> seen;
    for (const std::string& path : listLibraries(vstFolder_)) {
        auto known = fileStamps_.find(path);
        if (known == fileStamps_.end()) {
            toQuery.push_back(path);
            continue;
        }
        seen.insert(path);
        VstFileStamp stamp;
        if (!VstCacheFiles::stampOf(path, &stamp)) continue;
        if (stamp != known->second) {
            toForget.push_back(path);
            toQuery.push_back(path);
        }
    }
    for (const auto& [path, stamp] : fileStamps_)
        if (!seen.count(path)) toForget.push_back(path);
}

void VSTFactory::forgetFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        auto info = pluginInfos_.find(path);
        if (info != pluginInfos_.end()) {
            // Dropping the id too lets a file queried again register the same id without being
            // reported as a duplicate.
            registeredIds_.erase(info->second.uniqueId);
            pluginInfos_.erase(info);
        }
        fileStamps_.erase(path);
    }
}

// Clears every map and empties both cache files before scanFiles appends fresh lines.
void VSTFactory::fullScan(const std::string& folder) {
    recordPaths_.clear();
    pluginInfos_.clear();
    fileStamps_.clear();
    registeredIds_.clear();
    writeWhole(cachePath_, "");
    writeWhole(fileListPath_, "");
    scanFiles(listLibraries(folder));
    buildCatalog();
}

VstPluginInfo VSTFactory::infoFor(const std::string& path, const PluginQueryResult& result) const {
    VstPluginInfo info;
    info.path = path;
    const std::size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    // The file name without its last extension; a name starting with its only dot is kept whole.
    // "/p/Synths/foo.so" under folder "/p" gives "foo" and sub-folder "Synths".
    info.dllName = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
    info.effectName = !result.effectName.empty() ? result.effectName : result.productName;
    if (info.dllName.find("WaveShell") != std::string::npos) info.effectName = "WaveShell";
    info.vendor = result.vendor.empty() ? "Unknown vendor" : result.vendor;
    const std::string prefix = vstFolder_ + "/";
    // A sub-folder is set only when the file lies below the VST folder and not directly in it: for
    // "/p/foo.so" the slash sits before the end of "/p/".
    if (slash != std::string::npos && path.compare(0, prefix.size(), prefix) == 0 && slash > prefix.size())
        info.subFolder = path.substr(prefix.size(), slash - prefix.size());
    info.uniqueId = result.uniqueId;
    info.isSynth = result.isSynth;
    return info;
}

void VSTFactory::scanFiles(const std::vector<std::string>& paths) {
    std::unique_ptr<ProgressReporter> progress = UserNotifier::current().beginProgress(
        tr("Updating VST plugins cache"), "", static_cast<int>(paths.size()), false);
    logLine("Updating VST cache .. in " + cachePath_ + " with " + std::to_string(paths.size()) + " new entries.");
    logLine(kLogHeader);
    std::string failures, exampleIds, duplicateIds;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        if (progress) progress->update(static_cast<int>(i), tr("Processing : ") + path);
        const PluginQueryResult result = runQueryProgram(queryProgram_, path, queryTimeoutMs_);
        if (result.kind == PluginQueryResult::Kind::Failure) {
            failures += result.failure + " in :  " + path + "\n";
        } else if (result.kind == PluginQueryResult::Kind::Plugin) {
            logLine(path + result.logRow);
            const std::string& id = result.uniqueId;
            // Ids in this fixed list are only reported as common ids, and an id already registered
            // is reported as a duplicate. In both cases the first registration keeps the id.
            if (id == "ADlE" || id == "Gain" || id == "ADly" || id == "VxSy") {
                exampleIds += "Common ID  : " + id + " ( " + path + " )\n";
            } else if (registeredIds_.count(id)) {
                duplicateIds += "Duplicate ID : " + id + " ( " + path + " )\n";
            } else {
                const VstPluginInfo info = infoFor(path, result);
                const std::string line = VstCacheFiles::cacheLine(info);
                if (line.empty()) {
                    logErrorLine("Plug-in not registered (a name holds \";\" or a line break): " + path);
                } else {
                    pluginInfos_[path] = info;
                    registeredIds_[id] = path;
                    appendCacheLine(info);
                }
            }
        } else {
            logLine(path);
        }
        // Every queried path gets a stamp line, whatever its result, so it is not queried again
        // until it changes.
        appendFileListLine(path);
    }
    char count[32];
    // Counts every plug-in known, not only those found by this scan.
    std::snprintf(count, sizeof count, "%ld ", static_cast<long>(pluginInfos_.size()));
    std::string report = count + tr(" VST plugin(s) found");
    if (!failures.empty() || !exampleIds.empty() || !duplicateIds.empty()) {
        report += "\n\nThese VST problems were encountered: \n\n" + failures + exampleIds + duplicateIds;
        logLine(report);
    }
    // The progress dialog is closed before the report's message box opens.
    progress.reset();
    lastReport_ = report;
    UserNotifier::current().showMessage(MessageKind::Information, tr("Sarnox Gizmol"), report);
}

// Adds to recordPaths_ without clearing it; rebuildCatalog and fullScan clear first. A synth from
// vendor "V", sorted by company and named "Bass", files as "VST Instruments\tV\tBass". A
// sub-folder "a/b" files as "a\tb".
void VSTFactory::buildCatalog() {
    AppConfig& config = AppConfig::instance();
    const bool byCompany = config.readLong("/VST/Sort By Company Names", 1) > 0;
    const bool byInternal = config.readLong("/VST/Sort By Internal Names", 1) > 0;
    for (const auto& [path, info] : pluginInfos_) {
        const std::string name = byInternal && !info.effectName.empty() ? info.effectName : info.dllName;
        std::string folder;
        if (byCompany) {
            folder = info.vendor + "\t";
        } else if (!info.subFolder.empty()) {
            folder = info.subFolder + "\t";
            std::replace(folder.begin(), folder.end(), '/', '\t');
        }
        const std::string displayPath = std::string(info.isSynth ? "VST Instruments\t" : "VST\t") + folder + name;
        recordPaths_[CatalogRecord(info.uniqueId, name, displayPath)] = path;
    }
}

std::vector<CatalogRecord> VSTFactory::catalog() {
    std::vector<CatalogRecord> records;
    for (const auto& [record, path] : recordPaths_) records.push_back(record);
    return records;
}

std::unique_ptr<Gizmol> VSTFactory::create(const std::string& typeId) {
    // The number is taken before the lookup, so an unknown id also uses one. The first module of a
    // type gets suffix 0, the next 1.
    const int n = nameCounters_[typeId]++;
    for (const auto& [record, path] : recordPaths_) {
        if (record.typeId != typeId) continue;
        auto module = std::make_unique<GizmolVST>(typeId, record.displayName, std::string(), path);
        module->setName(module->getNamePrefix() + "_" + std::to_string(n));
        return module;
    }
    return nullptr;
}

void VSTFactory::rescan() {
    // Rescans the configured folder while "/VST/Path" is set; the search runs only when it is
    // empty.
    vstFolder_ = findVstFolder();
    fullScan(vstFolder_);
}

// With the cache paths cleared, later saves and appends write nothing.
void VSTFactory::release() {
    recordPaths_.clear();
    registeredIds_.clear();
    nameCounters_.clear();
    pluginInfos_.clear();
    cachePath_.clear();
    fileListPath_.clear();
    vstFolder_.clear();
}

// Rebuilds the records from the known plug-ins under the current sort settings, without querying
// any file.
void VSTFactory::rebuildCatalog() {
    recordPaths_.clear();
    buildCatalog();
}

}  // namespace sarnox
