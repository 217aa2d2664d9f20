// A temporary base directory for groups-library tests: DTDs in "layouts", configuration pointed at it, group-file texts.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "factory/XmlPlatform.h"
#include "platform/AppConfig.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace sarnox::test {

/// Attributes of a test group file's root group; an empty text leaves the attribute out.
struct GroupAttributes {
    std::string displayName;
    std::string type;
    std::string author;
    std::string version;
    std::string displayPath;
};

/// The text of a group file: a layout whose root group carries the attributes
/// and holds the given members (elements of the group, written as they stand).
inline std::string groupFileText(const GroupAttributes& attributes, const std::string& members = std::string(),
                                 const std::string& mediaPool = std::string()) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n"
        "<BoardLayout>\n" +
        mediaPool + "\t<GizmolGroup id=\"UID_900\"";
    auto attribute = [&text](const char* name, const std::string& value) {
        if (!value.empty()) text += std::string(" ") + name + "=\"" + value + "\"";
    };
    attribute("displayName", attributes.displayName);
    attribute("type", attributes.type);
    attribute("author", attributes.author);
    attribute("version", attributes.version);
    attribute("displayPath", attributes.displayPath);
    text += ">\n" + members + "\t</GizmolGroup>\n</BoardLayout>\n";
    return text;
}

inline std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

/// Sets a file's modification time (seconds since 1970).
inline void setModificationTime(const std::string& path, time_t seconds) {
    struct utimbuf times = {seconds, seconds};
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

inline time_t modificationTime(const std::string& path) {
    struct stat info{};
    ::stat(path.c_str(), &info);
    return info.st_mtime;
}

/// A base directory with the program's DTDs in "layouts", made the
/// configuration's "/base_dir" for the test; the XML platform is up and a
/// recording notifier installed.
class GroupLibraryTest : public ::testing::Test {
protected:
    GroupLibraryTest() {
        AppConfig::useFolderForTests(config_.path().string());
        std::filesystem::create_directory(base_.path() / "layouts");
        for (const char* dtd : {"Gizmol.dtd", "Catalog.dtd"}) {
            std::filesystem::copy_file(std::string(GIZMOL_DATA_DIR) + "/layouts/" + dtd,
                                       base_.path() / "layouts" / dtd);
        }
        AppConfig::instance().writeString("/base_dir", base_.path().string());
    }
    ~GroupLibraryTest() override { AppConfig::useFolderForTests(std::string()); }

    std::string base() const { return base_.path().string(); }
    std::string groups() const { return base_.file("groups"); }
    std::string groupPath(const std::string& relative) const { return groups() + "/" + relative; }
    std::string groupsCache() const { return base_.file("groups.cache"); }
    std::string fileList() const { return base_.file("groupsfilelist.cache"); }

    /// Writes a group file under "groups" and gives it a fixed modification time.
    std::string addGroup(const std::string& relative, const GroupAttributes& attributes, time_t modified = 1000000) {
        const std::string path = groupPath(relative);
        writeWholeFile(path, groupFileText(attributes));
        setModificationTime(path, modified);
        return path;
    }

    XmlPlatformScope platform_;
    RecordingNotifier notifier_;

private:
    TempDir config_;
    TempDir base_;
};

}  // namespace sarnox::test
