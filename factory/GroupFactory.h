// GroupFactory: the groups library, which offers every group file under the base directory's "groups" as a module type.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "factory/CatalogEntry.h"
#include "factory/CatalogRecord.h"
#include "factory/GizmolFactory.h"
#include "factory/GroupFileList.h"

namespace sarnox {

class Factory;
class GizmolGroup;

/// The groups library: one CatalogEntry per group file (".ggrp") found under
/// "<base directory>/groups", offered as palette records, and group modules
/// made by loading the file of a record through the layout reader.
///
/// Start-up need not parse every group file: the base directory keeps
/// "groups.cache", the entries as a catalog file, and "groupsfilelist.cache",
/// the size and modification time of every group file the entries were read
/// from ("path,size,time" lines). At construction the folder is compared with
/// the file list and only new or changed files are parsed; a file that is
/// gone drops its entry. When either cache is missing or "groups.cache" does
/// not read, the whole folder is parsed anew. Both caches are rewritten
/// (atomically) whenever the entries change, so an abnormal end loses nothing.
///
/// A record's type id is the group file's "type" attribute, else
/// "com.sarnox.groups." and the file's name without extension; an entry without
/// a type (possible only in a hand-made cache) is offered as "group.unknown."
/// and its name. Groups made of one type are named "<name>_0", "<name>_1", ...
///
/// The program's instance is made by the Factory at start-up (instance(), then
/// registered with it, which owns it from then on); when the Factory is cleared
/// it releases and destroys the library, and a later instance() makes a new one.
///
/// GUI thread only; no lock.
class GroupFactory : public GizmolFactory, public Singleton<GroupFactory> {
public:
    /// The library of the base directory named by "/base_dir". Creates the
    /// groups folder when it is missing; when there is no base directory or the
    /// folder cannot be made, the library stays empty and keeps no caches.
    GroupFactory();

    /// The library of the given base directory (empty: none).
    explicit GroupFactory(const std::string& baseDirectory);

    ~GroupFactory() override;

    // ---------------------------------------------------------------------
    // GizmolFactory

    /// The records, in record order.
    std::vector<CatalogRecord> catalog() override;

    /// Advances the name counter of typeId (every id asked for), then loads the
    /// group file of the last record in record order carrying typeId, gives the
    /// root group the type id and names it "<name>_<n>" with the counter's
    /// previous value n. Null when no record carries the id or the file does
    /// not load (the reader reports why), and for a request made while that
    /// same file is being loaded (a group file holding its own type).
    std::unique_ptr<Gizmol> create(const std::string& typeId) override;

    /// Parses every group file of the folder again (progress dialog and count
    /// box), then rewrites both caches. The Factory tells its listeners of the
    /// difference.
    void rescan() override;

    /// Empties the name counters and the records and writes "groups.cache"
    /// from the entries. Called by the Factory just before it destroys the library.
    void release() override;

    // ---------------------------------------------------------------------
    // Adding and removing group files (group manager, patchbay)

    /// Reads the group file at the path and offers it: its entry replaces
    /// every entry of the same type id or the same file, its record enters the
    /// Factory's catalog (listeners hear entriesAdded; records of replaced
    /// entries that no entry offers any more leave it), the caches are brought
    /// up to date, and the caller's entry receives the entry read. False, with
    /// nothing changed, when the file gives no entry (a file that does not
    /// parse shows "Unable to parse group file").
    virtual bool addGroupFile(const std::string& path, CatalogEntry& entry);

    /// Withdraws the group of the file at the path (the caller deletes the
    /// file): its entries leave the list, records no entry offers any more
    /// leave the Factory's catalog (listeners hear entriesRemoved), and the
    /// caches are brought up to date.
    virtual void removeGroupFile(const std::string& path);

    /// The entries, one per group file, in the order they were added.
    virtual const std::vector<CatalogEntry>& catalogEntries() const { return entries_; }

    // ---------------------------------------------------------------------
    // Set-up and state

    /// The Factory whose catalog hears of groups added and removed (not owned;
    /// null: none). Set when the library is registered.
    void attachTo(Factory* factory) { factory_ = factory; }
    Factory* attachedFactory() const { return factory_; }

    /// "<base directory>/groups"; empty when the library has no folder.
    const std::string& groupsFolder() const { return groupsFolder_; }
    /// "<base directory>/groups.cache"; empty when the library has no folder.
    const std::string& groupsCachePath() const { return groupsCachePath_; }
    /// "<base directory>/groupsfilelist.cache"; empty when the library has no folder.
    const std::string& fileListPath() const { return fileListPath_; }

    /// "<base directory>/layouts", where group files and caches find their DTDs.
    const std::string& dtdFolder() const { return dtdFolder_; }

    /// The group file a record stands for; empty when the library has no such record.
    std::string fileOf(const CatalogRecord& record) const;

    /// The size and time stamps of the group files read, by path.
    const FileStamps& fileStamps() const { return stamps_; }

    /// How many groups of the type id were asked for so far.
    std::uint64_t counterOf(const std::string& typeId) const;

private:
    /// Brings the entries up to date with the folder through the caches.
    void startUp();
    /// The group files listed now that are new or changed (parse) and the stamped paths that changed or vanished (forget).
    void findChangedFiles(const std::vector<std::string>& listed, std::vector<std::string>& parse,
                          std::vector<std::string>& forget) const;
    /// Erases every entry of the paths and their stamps.
    void forgetFiles(const std::vector<std::string>& paths);
    /// Stamps the file as it is now; false when its status cannot be read.
    bool stampFile(const std::string& path);
    /// Rebuilds the records from the entries (an equal record of a later entry wins).
    void buildCatalog();
    /// Tells the attached Factory of every record of before the records no longer hold.
    void withdrawRecordsMissingFrom(const std::map<CatalogRecord, std::string>& before);
    void readFileList();
    void saveFileList();
    void saveGroupsCache();

    std::string baseDirectory_;
    std::string groupsFolder_;
    std::string groupsCachePath_;
    std::string fileListPath_;
    std::string dtdFolder_;

    std::vector<CatalogEntry> entries_;
    std::map<std::string, std::uint64_t> nameCounters_;
    std::map<CatalogRecord, std::string> records_;  // record -> its group file
    FileStamps stamps_;
    std::set<std::string> loading_;  // the group files create is loading now
    Factory* factory_ = nullptr;
};

}  // namespace sarnox
