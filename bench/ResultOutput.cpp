// Standard output kept for the numbers, diagnostics to standard error.
#include "ResultOutput.h"

#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace sarnox::bench {

// Both the C++ and C buffers are flushed before descriptor 1 moves, so text already written still
// reaches the original output. Two duplicates are made: savedDescriptor_ for restoring, and a
// second one that results_ owns and closes with fclose. Only then is standard error copied onto
// descriptor 1.
ResultOutput::ResultOutput() {
    std::cout.flush();
    std::fflush(stdout);
    savedDescriptor_ = ::dup(STDOUT_FILENO);
    const int resultsDescriptor = savedDescriptor_ >= 0 ? ::dup(savedDescriptor_) : -1;
    results_ = resultsDescriptor >= 0 ? ::fdopen(resultsDescriptor, "w") : nullptr;
    // Each failure path releases what exists: through fclose when the FILE was made (which closes
    // its descriptor), otherwise by closing the raw descriptors.
    if (!results_ || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        if (results_) std::fclose(results_);
        else if (resultsDescriptor >= 0) ::close(resultsDescriptor);
        if (savedDescriptor_ >= 0) ::close(savedDescriptor_);
        throw std::runtime_error("Standard output cannot be set aside for the results");
    }
    // std::cout is pointed at a stream buffer over results_, so it keeps writing to the original
    // standard output.
    coutBuffer_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(results_, std::ios::out);
    previousCoutBuffer_ = std::cout.rdbuf(coutBuffer_.get());
}

ResultOutput::~ResultOutput() {
    // Teardown runs in reverse: cout is flushed and its old buffer restored before the filebuf is
    // destroyed and results_ closed. stdout, which still goes to standard error, is flushed before
    // descriptor 1 is put back.
    std::cout.flush();
    std::cout.rdbuf(previousCoutBuffer_);
    coutBuffer_.reset();
    std::fclose(results_);
    std::fflush(stdout);
    ::dup2(savedDescriptor_, STDOUT_FILENO);
    ::close(savedDescriptor_);
}

}  // namespace sarnox::bench
