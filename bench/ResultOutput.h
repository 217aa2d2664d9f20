// Standard output kept for a benchmark's numbers, with the program's diagnostic lines sent to standard error.
#pragma once

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <memory>
#include <streambuf>

namespace sarnox::bench {

/// While it lives, whatever writes to descriptor 1 (the program's diagnostic
/// lines through C stdio's stdout) goes to standard error, and the original
/// standard output is reached through results() and std::cout only. The
/// destructor flushes both and puts everything back. One at a time. Any thread
/// but the processing thread.
class ResultOutput {
public:
    /// Throws std::runtime_error when the descriptors cannot be duplicated.
    ResultOutput();
    ~ResultOutput();

    ResultOutput(const ResultOutput&) = delete;
    ResultOutput& operator=(const ResultOutput&) = delete;

    /// The original standard output.
    std::FILE* results() const { return results_; }

private:
    int savedDescriptor_ = -1;      // the original descriptor 1
    std::FILE* results_ = nullptr;  // over a second copy of it
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> coutBuffer_;
    std::streambuf* previousCoutBuffer_ = nullptr;
};

}  // namespace sarnox::bench
