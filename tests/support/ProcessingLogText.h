// What the processing log holds, as text, for tests.
#pragma once

#include <string>

namespace sarnox::test {

/// Drains the processing log and answers the text it wrote.
std::string drainProcessingLog();

}  // namespace sarnox::test
