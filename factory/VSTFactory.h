// The module factory of VST 2 plug-ins: the plug-in folder, its scan out of process, the two caches and the palette records.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "factory/CatalogRecord.h"
#include "factory/GizmolFactory.h"
#include "factory/VstCacheFiles.h"
#include "vst/PluginQuery.h"
#include "vst/VstPluginInfo.h"

namespace sarnox {

/// Turns the plug-in libraries ("*.so") in the plug-in folder into creatable
/// module types. The constructor decides the folder ("/VST/Path", else the
/// plug-in path variables and the usual folders), brings "vst.cache" and
/// "vstfilelist.cache" in "/base_dir" up to date (a full scan, the caches as
/// they are, or only new and changed libraries; without a base directory no
/// caches are kept and every start scans) and builds the catalog.
/// Unknown libraries are looked at by the query program in a child process
/// with a time limit, so a library that crashes, hangs or exits is reported
/// and the scan goes on. GUI thread throughout.
class VSTFactory : public GizmolFactory {
public:
    /// How long one library may take to answer.
    static constexpr int kQueryTimeoutMs = 20000;

    /// queryProgram: the query program to run (empty: defaultQueryProgram()).
    /// queryTimeoutMs: how long one library may take.
    explicit VSTFactory(const std::string& queryProgram = std::string(), int queryTimeoutMs = kQueryTimeoutMs);

    std::vector<CatalogRecord> catalog() override;
    std::unique_ptr<Gizmol> create(const std::string& typeId) override;
    void rescan() override;
    void release() override;
    void rebuildCatalog() override;

    /// The plug-in folder: "/VST/Path" when set; else the first existing
    /// folder of LXVST_PATH and VST_PATH, then ~/.lxvst, ~/.vst,
    /// /usr/local/lib/lxvst, /usr/local/lib/vst, /usr/lib/lxvst, /usr/lib/vst;
    /// else "<base_dir>/VSTPlugins". A found folder is written to "/VST/Path".
    static std::string findVstFolder();

    /// Every "*.so" file under folder, hidden ones included, linked files and
    /// folders followed, each folder walked once; sorted.
    static std::vector<std::string> listLibraries(const std::string& folder);

    void fullScan(const std::string& folder);
    void scanFiles(const std::vector<std::string>& paths);
    void findChangedFiles(std::vector<std::string>& toQuery, std::vector<std::string>& toForget);
    void forgetFiles(const std::vector<std::string>& paths);

    const std::map<std::string, VstPluginInfo>& pluginInfos() const { return pluginInfos_; }
    const std::string& vstFolder() const { return vstFolder_; }
    const std::string& cachePath() const { return cachePath_; }
    const std::string& fileListPath() const { return fileListPath_; }
    /// The text of the last scan's report box.
    const std::string& lastReport() const { return lastReport_; }

private:
    VstPluginInfo infoFor(const std::string& path, const PluginQueryResult& result) const;
    void readCaches();
    void saveCache();
    void saveFileList();
    void appendCacheLine(const VstPluginInfo& info);
    void appendFileListLine(const std::string& path);
    void buildCatalog();

    std::string queryProgram_;
    int queryTimeoutMs_;
    std::map<CatalogRecord, std::string> recordPaths_;
    std::map<std::string, VstPluginInfo> pluginInfos_;
    std::map<std::string, std::string> registeredIds_;
    std::map<std::string, VstFileStamp> fileStamps_;
    std::map<std::string, int> nameCounters_;
    std::string cachePath_;
    std::string fileListPath_;
    std::string vstFolder_;
    std::string lastReport_;
};

}  // namespace sarnox
