// What the processing log holds, as text, for tests.
#include "support/ProcessingLogText.h"

#include <cstdio>

#include "engine/ProcessingLog.h"

namespace sarnox::test {

std::string drainProcessingLog() {
    std::FILE* file = std::tmpfile();
    ProcessingLog::drain(file);
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return text;
}

}  // namespace sarnox::test
