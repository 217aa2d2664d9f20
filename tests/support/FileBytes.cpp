// Reading and writing a whole file's bytes in tests.
#include "support/FileBytes.h"

#include <fstream>
#include <sstream>

namespace sarnox::test {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace sarnox::test
