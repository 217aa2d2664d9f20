// Tests of the processing log with a logging thread and a draining thread.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/ProcessingLog.h"

namespace sarnox {
namespace {

// One thread logs 2000 numbered lines, retrying each until log accepts it, while another drains
// into a temporary file. The test then checks that every line arrived once and in order, skipping
// drop reports when reading back. A second test starts and stops the background drain thread twice
// each and expects nothing left to drain.
TEST(ProcessingLogThreadTest, ProcessingThreadLogsWhileAnotherThreadDrains) {
    // Limits this high leave a full ring as the only reason for log to fail; they are restored at
    // the end.
    ProcessingLog::setRateLimit(1e9, 1e6);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::atomic<bool> done{false};
    std::thread drainer([&] {
        while (!done.load()) {
            ProcessingLog::drain(file);
            std::this_thread::yield();
        }
        // A last drain after done is set catches lines logged after the loop's final drain.
        ProcessingLog::drain(file);
    });
    std::thread processing([] {
        for (int i = 0; i < 2000; ++i) {
            while (!ProcessingLog::log("line %d", i)) std::this_thread::yield();
        }
    });
    processing.join();
    // Set only after the logging thread has finished, so no line follows the drainer's last pass.
    done = true;
    drainer.join();

    std::rewind(file);
    char line[64];
    int expected = 0;
    bool inOrder = true;
    while (std::fgets(line, sizeof line, file)) {
        // Drop reports can appear between lines and are not counted.
        if (std::string(line).rfind("Processing log:", 0) == 0) continue;
        inOrder = inOrder && std::string(line) == "line " + std::to_string(expected) + "\n";
        ++expected;
    }
    std::fclose(file);
    EXPECT_TRUE(inOrder);
    // 2000 in-order lines show that no retried line was lost or written twice.
    EXPECT_EQ(expected, 2000);
    ProcessingLog::setRateLimit(50.0, 100.0);
}

TEST(ProcessingLogThreadTest, DrainThreadWritesAndStops) {
    ProcessingLog::startDrainThread(0.001);
    ProcessingLog::startDrainThread(0.001);  // already running: nothing happens
    for (int i = 0; i < 5; ++i) ProcessingLog::log("from the drain thread test %d", i);
    ProcessingLog::stopDrainThread();
    // A second stop is expected to do nothing.
    ProcessingLog::stopDrainThread();
    std::FILE* file = std::tmpfile();
    EXPECT_EQ(ProcessingLog::drain(file), 0u);  // the thread took everything
    std::fclose(file);
}

}  // namespace
}  // namespace sarnox
