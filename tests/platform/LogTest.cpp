// Tests of the diagnostic lines and of batching them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Log.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

/// Sends standard output and standard error to one file while it lives.
class CapturedOutput {
public:
    explicit CapturedOutput(const std::string& path) : path_(path) {
        std::fflush(stdout);
        std::fflush(stderr);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        savedOut_ = ::dup(STDOUT_FILENO);
        savedErr_ = ::dup(STDERR_FILENO);
        ::dup2(file, STDOUT_FILENO);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~CapturedOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut_, STDOUT_FILENO);
        ::dup2(savedErr_, STDERR_FILENO);
        ::close(savedOut_);
        ::close(savedErr_);
    }
    /// What reached the file so far.
    std::string text() const {
        std::ifstream file(path_, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

private:
    std::string path_;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

TEST(LogBatchTest, LinesWaitForTheOutermostBatchAndKeepTheirOrder) {
    test::TempDir folder;
    std::string seen[4];
    {
        CapturedOutput output(folder.file("log.txt"));
        logLine("before");
        {
            const LogBatch outer;
            logLine("one");
            {
                const LogBatch inner;
                logLine("two");
            }
            seen[0] = output.text();  // the inner batch's end writes nothing
            logLine("three");
        }
        seen[1] = output.text();
        logLine("after");
        seen[2] = output.text();
    }
    EXPECT_EQ(seen[0], "before\n");
    EXPECT_EQ(seen[1], "before\none\ntwo\nthree\n");
    EXPECT_EQ(seen[2], "before\none\ntwo\nthree\nafter\n");
}

TEST(LogBatchTest, AnErrorLineGoesOutAtOnceAfterTheLinesKeptBeforeIt) {
    test::TempDir folder;
    std::string seen[2];
    {
        CapturedOutput output(folder.file("log.txt"));
        const LogBatch batch;
        logLine("kept");
        logErrorLine("error");
        seen[0] = output.text();
        logLine("kept again");
        seen[1] = output.text();
    }
    EXPECT_EQ(seen[0], "kept\nerror\n");
    EXPECT_EQ(seen[1], "kept\nerror\n");
}

TEST(LogBatchTest, ALongBatchWritesAsItGoes) {
    test::TempDir folder;
    std::string seen;
    {
        CapturedOutput output(folder.file("log.txt"));
        const LogBatch batch;
        const std::string line(1000, 'x');
        for (int i = 0; i < 200; ++i) logLine(line);  // 200 KB: not all kept until the end
        seen = output.text();
    }
    EXPECT_GE(seen.size(), 64u * 1024u);
    EXPECT_EQ(seen.size() % 1001, 0u);  // whole lines only
}

}  // namespace
}  // namespace sarnox
