// The media pool across threads: releases posted from a processing thread while the GUI thread reads the counts.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"

namespace sarnox {
namespace {

// Two hundred uses are taken on the main thread, then released from a second thread, while the
// main thread keeps reading the count.
TEST(MediaPoolThreadTest, ReleasesPostedWhileTheGuiThreadLooksAllArrive) {
    MediaPool& pool = MediaPool::instance();
    pool.unloadAll();
    test::TempDir folder;
    const std::string path = folder.file("shared.wav");
    test::writeRampFile(path, 256);
    testing::internal::CaptureStdout();
    ASSERT_EQ(pool.load(path), MediaLoadResult::Loaded);
    testing::internal::GetCapturedStdout();
    const int users = 200;
    for (int i = 0; i < users; ++i) pool.incrementUseCount(path);
    const QvAudioFile* file = pool.audioFile(path);

    std::atomic<bool> done{false};
    std::thread processing([&] {
        for (int i = 0; i < users; ++i) pool.postRelease(file);
        // The release store pairs with the acquire load in the loop, so the loop ends only after
        // every release has been posted.
        done.store(true, std::memory_order_release);
    });
    int last = users;
    while (!done.load(std::memory_order_acquire)) {
        const int now = pool.useCount(path);
        // Each read may show the same count or a lower one, but never a higher count than the read
        // before.
        EXPECT_LE(now, last);
        last = now;
    }
    processing.join();
    // After join, all 200 releases have reached the count, so it is zero and the file can be
    // unloaded.
    EXPECT_EQ(pool.useCount(path), 0);
    EXPECT_TRUE(pool.unload(path));
    pool.unloadAll();
}

}  // namespace
}  // namespace sarnox
