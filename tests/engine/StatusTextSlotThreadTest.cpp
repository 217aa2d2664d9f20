// The status-text slot and the stop-request latch under concurrent writers and a reading GUI thread.
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ProcessingStopRequest.h"
#include "engine/StatusTextSlot.h"

namespace sarnox {
namespace {

TEST(StatusTextSlotThreadTest, ReaderOnlyEverSeesWholeTextsThatWerePosted) {
    StatusTextSlot slot;
    // Lengths of 5, 200, 255 and 12, so a reader catching a long text half overwritten by a short
    // one would see a string not in the set.
    const std::vector<std::string> texts{"short", std::string(200, 'a'), std::string(255, 'b'), "Playing back"};
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            // Each writer cycles through the texts offset by its index, so the two mostly post
            // different texts at once; a refused tryPost is ignored.
            for (int i = 0; i < 20000; ++i) slot.tryPost(texts[static_cast<std::size_t>(i + w) % texts.size()].c_str());
        });
    }
    std::thread reader([&] {
        std::string taken;
        std::set<std::string> allowed(texts.begin(), texts.end());
        // The reader keeps taking until both writers have joined, and every text taken must equal
        // one whole posted text.
        while (!done.load()) {
            if (slot.take(taken)) EXPECT_EQ(allowed.count(taken), 1u) << taken.size();
        }
    });
    for (std::thread& writer : writers) writer.join();
    done.store(true);
    reader.join();
}

TEST(StatusTextSlotThreadTest, OverlongTextIsCutToTheSlot) {
    StatusTextSlot slot;
    const std::string longText(1000, 'x');
    ASSERT_TRUE(slot.tryPost(longText.c_str()));
    std::string taken;
    ASSERT_TRUE(slot.take(taken));
    // Of the 1000 characters, the slot keeps capacity - 1.
    EXPECT_EQ(taken, std::string(StatusTextSlot::capacity - 1, 'x'));
    EXPECT_FALSE(slot.take(taken)) << "taken once";
}

TEST(ProcessingStopRequestThreadTest, ManyRaisersOneTakerKeepTheFirstReasonOnce) {
    // Clears any request left by an earlier test in the process.
    ProcessingStopRequest::take();
    static const char* const reasons[] = {"first", "second", "third", "fourth"};
    std::vector<std::thread> raisers;
    // Four threads race to raise. Which reason wins depends on scheduling, so any of the four is
    // accepted, but only one is kept.
    for (const char* reason : reasons) raisers.emplace_back([reason] { ProcessingStopRequest::raise(reason); });
    for (std::thread& raiser : raisers) raiser.join();
    const char* taken = ProcessingStopRequest::take();
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(std::set<std::string>({"first", "second", "third", "fourth"}).count(taken));
    // A take empties the latch, so a second take finds nothing and nothing is pending.
    EXPECT_EQ(ProcessingStopRequest::take(), nullptr);
    EXPECT_FALSE(ProcessingStopRequest::pending());
}

}  // namespace
}  // namespace sarnox
