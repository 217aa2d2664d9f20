// Plain diagnostic lines on standard output and standard error.
#include "platform/Log.h"

#include <stdio.h>  // flockfile

#include <cstdio>
#include <mutex>

namespace sarnox {

namespace {

// Lines kept while a batch lives: one write for many lines.
constexpr std::size_t kMaxKeptBytes = 64 * 1024;
std::mutex batchMutex;
int batchDepth = 0;  // under batchMutex

// Under batchMutex. Never destroyed: objects that log from their destructors
// may outlive this file's statics at exit.
std::string& keptLines() {
    static std::string* const lines = new std::string();
    return *lines;
}

void writeToStream(std::FILE* stream, const char* data, std::size_t size) {
    // One line (or one run of kept lines) at a time: lines from several threads never mix.
    flockfile(stream);
    std::fwrite(data, 1, size, stream);
    std::fflush(stream);
    funlockfile(stream);
}

void writeKeptLinesLocked() {
    std::string& lines = keptLines();
    if (lines.empty()) return;
    writeToStream(stdout, lines.data(), lines.size());
    lines.clear();
}

}  // namespace

void logLine(const std::string& text) {
    std::lock_guard<std::mutex> guard(batchMutex);
    if (batchDepth > 0) {
        std::string& lines = keptLines();
        lines += text;
        lines += '\n';
        if (lines.size() >= kMaxKeptBytes) writeKeptLinesLocked();
        return;
    }
    flockfile(stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    funlockfile(stdout);
}

void logErrorLine(const std::string& text) {
    std::lock_guard<std::mutex> guard(batchMutex);
    writeKeptLinesLocked();
    flockfile(stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    funlockfile(stderr);
}

LogBatch::LogBatch() {
    std::lock_guard<std::mutex> guard(batchMutex);
    ++batchDepth;
}

LogBatch::~LogBatch() {
    std::lock_guard<std::mutex> guard(batchMutex);
    if (--batchDepth == 0) writeKeptLinesLocked();
}

}  // namespace sarnox
