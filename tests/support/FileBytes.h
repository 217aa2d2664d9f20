// Reading and writing a whole file's bytes in tests.
#pragma once

#include <string>

namespace sarnox::test {

/// The bytes of a file, unchanged; empty when it cannot be read.
std::string readFile(const std::string& path);

/// Writes the bytes as the whole file, unchanged, replacing what it held.
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace sarnox::test
