// Tests that includes run one way between the source folders: a lower layer never names a higher one's headers.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sarnox {
namespace {

namespace fs = std::filesystem;

/// Each folder's layer; a file may include headers of its own layer and those below.
const std::map<std::string, int>& layers() {
    static const std::map<std::string, int> table = {
        {"platform", 0}, {"engine", 1},   {"modules", 2},  {"midi", 2}, {"io", 2},
        {"vst", 2},      {"factory", 3},  {"patchbay", 4}, {"editors", 4}, {"app", 5}};
    return table;
}

/// Folders of one layer that never include each other: the windows below the
/// shell reach one another only through interfaces the shell fills in.
const std::set<std::string>& separatedFolders() {
    static const std::set<std::string> folders = {"patchbay", "editors"};
    return folders;
}

/// Ways of reaching the shell's window other than through an installed
/// interface: looking up or casting the top window.
const std::vector<std::string>& topWindowLookups() {
    static const std::vector<std::string> marks = {"GetTopWindow",     "wxGetTopLevelParent", "FindWindowByName",
                                                   "FindWindowByLabel", "GizmolMainWindow",   "\"TopFrame\"",
                                                   "gizmolApp()"};
    return marks;
}

struct SourceLine {
    std::string file;  // relative to the tree
    std::string folder;
    std::string text;
};

/// Every line of every header and source of the layered folders.
std::vector<SourceLine> sourceLines(int& files) {
    const fs::path root = fs::path(GIZMOL_TEST_SOURCE_DIR).parent_path();
    std::vector<SourceLine> lines;
    files = 0;
    for (const auto& [folder, layer] : layers()) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp") continue;
            ++files;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                lines.push_back({fs::relative(entry.path(), root).string(), folder, line});
        }
    }
    return lines;
}

/// The folder an include line names ("" when it is no include of ours).
std::string includedFolder(const std::string& line) {
    const std::string mark = "#include \"";
    if (line.rfind(mark, 0) != 0) return std::string();
    const std::string target = line.substr(mark.size());
    const std::size_t slash = target.find('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash);
}

TEST(IncludeLayersTest, NoSourceIncludesAHeaderOfAHigherLayer) {
    int files = 0;
    std::vector<std::string> wrong;
    for (const SourceLine& line : sourceLines(files)) {
        const auto named = layers().find(includedFolder(line.text));
        if (named != layers().end() && named->second > layers().at(line.folder))
            wrong.push_back(line.file + ": " + line.text);
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST(IncludeLayersTest, ThePatchbayAndTheEditorsIncludeNeitherTheShellNorEachOther) {
    int files = 0;
    std::vector<std::string> wrong;
    for (const SourceLine& line : sourceLines(files)) {
        if (!separatedFolders().count(line.folder)) continue;
        const std::string named = includedFolder(line.text);
        if (named == "app" || (separatedFolders().count(named) && named != line.folder))
            wrong.push_back(line.file + ": " + line.text);
    }
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST(IncludeLayersTest, ThePatchbayAndTheEditorsNeitherLookUpNorCastTheTopWindow) {
    int files = 0;
    std::vector<std::string> wrong;
    for (const SourceLine& line : sourceLines(files)) {
        if (!separatedFolders().count(line.folder)) continue;
        for (const std::string& mark : topWindowLookups())
            if (line.text.find(mark) != std::string::npos) wrong.push_back(line.file + ": " + line.text);
    }
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace sarnox
