// Tests that includes run one way between the source folders: a lower layer never names a higher one's headers.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sarnox {
namespace {

namespace fs = std::filesystem;

/// Each folder's layer; a file may include headers of its own layer and those below.
const std::map<std::string, int>& layers() {
    static const std::map<std::string, int> table = {
        {"platform", 0}, {"engine", 1}, {"modules", 2}, {"midi", 2},    {"io", 2},
        {"vst", 2},      {"factory", 3}, {"app", 4},     {"patchbay", 4}, {"editors", 4}};
    return table;
}

TEST(IncludeLayersTest, NoSourceIncludesAHeaderOfAHigherLayer) {
    const fs::path root = fs::path(GIZMOL_TEST_SOURCE_DIR).parent_path();
    std::vector<std::string> wrong;
    int files = 0;
    for (const auto& [folder, layer] : layers()) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp") continue;
            ++files;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                const std::string mark = "#include \"";
                if (line.rfind(mark, 0) != 0) continue;
                const std::string target = line.substr(mark.size());
                const auto named = layers().find(target.substr(0, target.find('/')));
                if (named != layers().end() && named->second > layer)
                    wrong.push_back(fs::relative(entry.path(), root).string() + ": " + line);
            }
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace sarnox
