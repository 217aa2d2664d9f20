// libFuzzer target: the configuration file from arbitrary bytes, every group and key read back in every type.
//
// The bytes become the configuration file of a fresh AppConfig; the target
// walks its groups and entries, reads each value as text, whole number,
// decimal number and switch, reads the "/History" use counts as the palette
// does, and writes one value and flushes, so the writer meets whatever the
// reader kept.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/string.h>

#include "factory/UsageHistory.h"
#include "platform/AppConfig.h"

namespace {

using namespace sarnox;

std::string workFolder;

void walk(AppConfig& config, const std::string& group, int depth) {
    if (depth > 8) return;
    for (const std::string& entry : config.entryNames(group)) {
        // A name with "/" in it (written by hand) reads as a path into a group: a key no reader uses.
        if (entry.find('/') != std::string::npos) continue;
        const std::string key = group + "/" + entry;
        config.readString(key, std::string());
        config.readLong(key, 0);
        config.readDouble(key, 0.0);
        config.readBool(key, false);
        if (!config.hasEntry(key)) std::abort();
    }
    for (const std::string& child : config.groupNames(group)) {
        if (child.find('/') == std::string::npos) walk(config, group + "/" + child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folderTemplate[] = "/tmp/gizmol-fuzz-config-XXXXXX";
    if (!::mkdtemp(folderTemplate)) std::abort();
    workFolder = folderTemplate;
    // The program reads its configuration with the toolkit running; a toolkit
    // assertion would reach the user as a box, so here it is a finding.
    static wxInitializer toolkit;
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& condition,
                          const wxString&) {
        std::fprintf(stderr, "toolkit assertion %s:%d %s\n", file.utf8_string().c_str(), line,
                     condition.utf8_string().c_str());
        std::abort();
    });
    // The reader's log lines would drown the fuzzer's own output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    AppConfig::useFolderForTests(workFolder);
    AppConfig::instance();  // makes the folder
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Drop the previous configuration without writing it, then start from the bytes.
    AppConfig::useFolderForTests(workFolder);
    std::ofstream(workFolder + "/SarnoxGizmol/SarnoxGizmol.conf", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    AppConfig::useFolderForTests(workFolder);
    AppConfig& config = AppConfig::instance();
    walk(config, "", 0);
    const auto counts = UsageHistory::all();
    for (const auto& [typeId, count] : counts) {
        if (UsageHistory::count(typeId) != count) std::abort();
    }
    for (const auto& [typeId, count] : counts) {
        if (UsageHistory::countUse(typeId) < 1) std::abort();
    }
    if (!config.writeLong("/Fuzz/Written", 7) || config.readLong("/Fuzz/Written", 0) != 7) std::abort();
    config.flush();
    return 0;
}
