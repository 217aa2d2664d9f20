// Plain diagnostic lines on standard output and standard error (the application sends both to "gizmol.log").
#pragma once

#include <string>

namespace sarnox {

/// Writes one line (the text and a line break) to standard output and flushes
/// it; while a LogBatch lives, keeps it for the batch's end instead.
/// Not for the processing thread: use ProcessingLog there. Any other thread.
void logLine(const std::string& text);

/// Writes one line to standard error and flushes it, after the lines a
/// LogBatch still keeps, so that the order of the lines stays. Not for the
/// processing thread. Any other thread.
void logErrorLine(const std::string& text);

/// Around work that writes a line per module (reading a layout, taking one
/// down): while one lives, standard-output lines from any thread are kept and
/// written in one go when the last batch ends (or when a good many are kept),
/// instead of one write each. Batches nest. Not for the processing thread.
class LogBatch {
public:
    LogBatch();
    ~LogBatch();
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;
};

}  // namespace sarnox
