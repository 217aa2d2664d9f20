// Tests of the processing log: order, cut lines, rate limit and drain.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/ProcessingLog.h"
#include "support/ProcessingLogText.h"

namespace sarnox {
namespace {

using test::drainProcessingLog;

// Checks the processing log from one thread. Lines queued with log or logText come out in order on
// drain, and lines longer than maxLineLength are cut. Lines beyond the rate limit or a full ring
// are dropped and counted, and drain writes the drop count ahead of the kept lines. Each test
// starts from the limit 50, 100 and an empty log, and TearDown restores that limit because the log
// is shared by all tests.
class ProcessingLogTest : public testing::Test {
protected:
    void SetUp() override {
        ProcessingLog::setRateLimit(50.0, 100.0);
        drainProcessingLog();
    }
    void TearDown() override { ProcessingLog::setRateLimit(50.0, 100.0); }
};

TEST_F(ProcessingLogTest, LinesComeOutInOrderOnDrain) {
    EXPECT_TRUE(ProcessingLog::log("block %d skipped", 7));
    EXPECT_TRUE(ProcessingLog::logText("device stopped"));
    EXPECT_EQ(drainProcessingLog(), "block 7 skipped\ndevice stopped\n");
    // A second drain finds nothing, so drain empties the log.
    EXPECT_EQ(drainProcessingLog(), "");
}

TEST_F(ProcessingLogTest, LongLinesAreCut) {
    std::string longLine(1000, 'x');
    ProcessingLog::logText(longLine.c_str());
    ProcessingLog::log("%s", longLine.c_str());
    // The plain and the formatted path cut at the same length.
    std::string cut(ProcessingLog::maxLineLength, 'x');
    EXPECT_EQ(drainProcessingLog(), cut + "\n" + cut + "\n");
}

TEST_F(ProcessingLogTest, LinesBeyondTheRateLimitAreDroppedAndReported) {
    // With these limits only the first 10 of the 100 lines are expected to pass, and log returns
    // false for the other 90.
    ProcessingLog::setRateLimit(0.001, 10.0);
    std::uint64_t droppedBefore = ProcessingLog::droppedLines();
    int queued = 0;
    for (int i = 0; i < 100; ++i) queued += ProcessingLog::log("line %d", i) ? 1 : 0;
    EXPECT_EQ(queued, 10);
    EXPECT_EQ(ProcessingLog::droppedLines() - droppedBefore, 90u);
    std::string text = drainProcessingLog();
    EXPECT_EQ(text.rfind("Processing log: 90 lines dropped\nline 0\n", 0), 0u) << text;
    EXPECT_NE(text.find("line 9\n"), std::string::npos);
    EXPECT_EQ(text.find("line 10\n"), std::string::npos);
}

TEST_F(ProcessingLogTest, AFullRingDropsLinesUntilDrained) {
    // Limits this high leave the ring's size as the only reason to drop a line.
    ProcessingLog::setRateLimit(1e9, 1e6);
    for (std::size_t i = 0; i < ProcessingLog::ringCapacity; ++i) EXPECT_TRUE(ProcessingLog::logText("x"));
    EXPECT_FALSE(ProcessingLog::logText("lost"));
    std::string text = drainProcessingLog();
    EXPECT_EQ(text.rfind("Processing log: 1 lines dropped\n", 0), 0u);
    EXPECT_EQ(text.find("lost"), std::string::npos);
    // Draining frees the ring, so logging succeeds again.
    EXPECT_TRUE(ProcessingLog::logText("back"));
    EXPECT_EQ(drainProcessingLog(), "back\n");
}

}  // namespace
}  // namespace sarnox
