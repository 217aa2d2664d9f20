// Tests of the cross-process semaphore between threads.
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/SharedSemaphore.h"

namespace sarnox {
namespace {

// Two producers release 2000 times each while two consumers wait, so every signalled wait should
// match one release: the total taken must come to exactly 4000, with nothing left over.
TEST(SharedSemaphoreThreadTest, EveryReleaseIsTakenExactlyOnce) {
    // The process id in the name keeps test runs that happen at the same time from sharing one
    // semaphore.
    std::string name = "gizmolThreadTest_" + std::to_string(getpid());
    SharedSemaphore* semaphore = sharedSemaphoreCreate(0, 1000000, name.c_str());
    ASSERT_NE(semaphore, nullptr);
    const int perProducer = 2000;
    std::atomic<int> taken{0};
    std::thread consumers[2];
    for (auto& consumer : consumers) {
        consumer = std::thread([&] {
            // The 20 ms time-out lets a consumer check the shared count again, so it still ends
            // after the other consumer has taken the last release.
            while (taken.load() < 2 * perProducer) {
                if (sharedSemaphoreWait(semaphore, 20) == sharedSemaphoreSignalled) taken.fetch_add(1);
            }
        });
    }
    std::thread producers[2];
    for (auto& producer : producers) {
        producer = std::thread([&] {
            for (int i = 0; i < perProducer; ++i) sharedSemaphoreRelease(semaphore, 1, nullptr);
        });
    }
    for (auto& producer : producers) producer.join();
    // The consumers stop only once all 4000 releases are taken, so they are joined after the
    // producers.
    for (auto& consumer : consumers) consumer.join();
    EXPECT_EQ(taken.load(), 2 * perProducer);
    // A wait with no time-out must fail, which shows no extra release was left behind.
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 0), sharedSemaphoreTimedOut);
    sharedSemaphoreClose(semaphore);
}

}  // namespace
}  // namespace sarnox
