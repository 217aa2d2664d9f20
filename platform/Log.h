// Plain diagnostic lines on standard output and standard error (the application sends both to "gizmol.log").
#pragma once

#include <string>

namespace sarnox {

/// Writes one line (the text and a line break) to standard output and flushes
/// it. Not for the processing thread: use ProcessingLog there. Any other thread.
void logLine(const std::string& text);

/// Writes one line to standard error and flushes it. Not for the processing
/// thread. Any other thread.
void logErrorLine(const std::string& text);

}  // namespace sarnox
