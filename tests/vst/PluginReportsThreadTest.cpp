// Plug-in reports and host-callback lines from the processing thread and from plug-in threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/GuiIdleGenerator.h"
#include "engine/ProcessingLog.h"
#include "support/BlockThread.h"
#include "support/ProcessingLogText.h"
#include "support/RealtimeCheck.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

using PluginReportsThreadTest = VstHostTest;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Overlapping hits are counted too, because each new search starts one position past the
    // previous hit.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Inside a block a report goes through ProcessingLog without allocating, and
// its status text waits for the GUI thread's next idle broadcast.
TEST_F(PluginReportsThreadTest, ReportInsideABlockGoesThroughProcessingLogAndShowsAtGuiIdle) {
    // The module is built directly and reached only through effect.user, so no plug-in library is
    // loaded.
    GizmolVST module("TGan", "Blocky", "", "/nonexistent");
    // Empties what earlier tests left, so the counts below see only this test's lines.
    drainProcessingLog();
    StaticDSP::vstTrace = true;
    AEffect effect{};
    effect.user = &module;
    {
        // Watches for allocations during its scope, which covers the work done on the block
        // thread.
        RealtimeWatch watch;
        std::atomic<int> reports{0};
        BlockThread blocks(256, [&](std::int64_t) {
            // Only the first three blocks report. The repeated message is logged once, while each
            // callback line appears once per block.
            if (reports.fetch_add(1) < 3) {
                module.logMessage(true, "fails in a block");
                hostCallback(&effect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f);
                hostCallback(&effect, 77, 0, 0, nullptr, 0.0f);
            }
        });
        blocks.waitForBlocks(5);
        blocks.stop();
        EXPECT_TRUE(watch.clean()) << watch.firstAllocationBytes() << " bytes allocated in a block";
    }
    const std::string log = drainProcessingLog();
    EXPECT_EQ(occurrences(log, "VST: Blocky fails in a block\n"), 1u) << log;
    EXPECT_EQ(occurrences(log, "*Blocky* opcode:16 *audioMasterGetSampleRate*  index:0 value:0 opt:0\n"), 3u) << log;
    EXPECT_EQ(occurrences(log, "VST Opcode unknown:77\n"), 3u) << log;

    EXPECT_TRUE(statusTexts.empty());
    // The status text arrives at the first idle and is not repeated at the second.
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(statusTexts, std::vector<std::string>{"VST: Blocky fails in a block"});
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(statusTexts.size(), 1u);
}

TEST_F(PluginReportsThreadTest, SameTextFromManyThreadsIsWrittenOnce) {
    GizmolVST module("TGan", "Busy", "", "/nonexistent");
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    // Four threads each send two texts 200 times, 1600 calls in all, yet each distinct text is
    // printed once: five lines.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&module, t] {
            const std::string own = "thread " + std::to_string(t);
            for (int i = 0; i < 200; ++i) {
                module.logMessage(false, "shared text");
                module.logMessage(false, own.c_str());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStdout());
    // Sorted because the order in which the threads print varies from run to run.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"VST: Busy shared text", "VST: Busy thread 0", "VST: Busy thread 1",
                                               "VST: Busy thread 2", "VST: Busy thread 3"}));
}

}  // namespace
}  // namespace sarnox::test
