// A temporary folder for one test, removed with everything in it at the end.
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace sarnox::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gizmol-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace sarnox::test
