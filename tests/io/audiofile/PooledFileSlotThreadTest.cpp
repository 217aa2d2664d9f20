// The pooled-file hand-over under contention: choices made on one thread while another takes them leave every
// use counted once, and every file unloadable once the slot is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "io/audiofile/PooledFileSlot.h"
#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"

namespace sarnox {
namespace {

TEST(PooledFileSlotThreads, ChoicesRacingTheTakeKeepTheUseCountsRight) {
    MediaPool& pool = MediaPool::instance();
    pool.unloadAll();
    test::TempDir folder;
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const std::string path = folder.file("f" + std::to_string(i) + ".wav");
        test::writeAudioFile(path, std::vector<float>(16, 0.25f * static_cast<float>(i + 1)), 1);
        testing::internal::CaptureStdout();
        ASSERT_EQ(pool.load(path), MediaLoadResult::Loaded);
        testing::internal::GetCapturedStdout();
        names.push_back(pool.shortName(path));
    }
    names.push_back(PooledFileSlot::kNone);

    auto slot = std::make_unique<PooledFileSlot>();
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::thread processing([&] {
        while (!stop.load(std::memory_order_acquire)) {
            slot->takePending();
            if (const QvAudioFile* file = slot->current()) {
                const float first = file->channelData(0)[0];
                if (first != 0.25f && first != 0.5f && first != 0.75f) badReads.fetch_add(1);
            }
        }
        slot->takePending();
    });
    for (int round = 0; round < 20000; ++round) {
        slot->choose(names[static_cast<std::size_t>(round % 4)]);
        pool.applyPostedReleases();
    }
    stop.store(true, std::memory_order_release);
    processing.join();
    EXPECT_EQ(badReads.load(), 0);
    // The slot holds exactly the current file: one use in all.
    int uses = 0;
    for (const std::string& path : pool.loadedPaths()) uses += pool.useCount(path);
    EXPECT_EQ(uses, 1);
    slot.reset();
    for (const std::string& path : pool.loadedPaths()) EXPECT_TRUE(pool.unload(path)) << path;
    pool.unloadAll();
}

}  // namespace
}  // namespace sarnox
