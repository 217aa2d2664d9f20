// Threading tests of the audio device: handing the blocks over between its stream and the system timer.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "AudioStreamFixtures.h"
#include "engine/ClockListener.h"
#include "engine/DeviceManager.h"
#include "engine/DeviceTestFixtures.h"
#include "io/devices/AudioDevice.h"
#include "io/devices/DeviceCallbackState.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

// Frames per block, so the journal expects tick i at time i * 256; for example, tick 3 is at 768,
// with no gap or repeat where the clock changes hands.
constexpr int kBlock = 256;

/// Keeps, without locking or allocating, whether the device's callback ran each
/// clock tick (thread ids are reused once a thread ends) and the tick's time.
class DriverJournal : public ClockListener {
public:
    // Ticks past this many still raise the count but are not recorded, so readers clamp their
    // index with std::min before reading slots.
    static constexpr std::size_t capacity = 4096;

    // Only tick stores count_, so the relaxed load is enough here; the slot is filled first and
    // then the new count is published with release, so a reader that acquires count() sees that
    // slot's values.
    void tick(std::int64_t timeSamples) override {
        const std::size_t i = count_.load(std::memory_order_relaxed);
        if (i < capacity) {
            fromDevice_[i] = DeviceCallbackState::blockInProgress();
            times_[i] = timeSamples;
        }
        // Raised even when the slot was dropped, so count() can pass capacity.
        count_.store(i + 1, std::memory_order_release);
    }

    std::size_t count() const { return count_.load(std::memory_order_acquire); }
    bool fromDevice(std::size_t i) const { return fromDevice_[i]; }
    std::int64_t time(std::size_t i) const { return times_[i]; }

    // Polls every millisecond for up to 30 seconds and returns false on timeout, so an ASSERT
    // fails instead of the test hanging.
    bool waitFor(std::size_t ticks) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (count() < ticks) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    std::array<bool, capacity> fromDevice_{};
    std::array<std::int64_t, capacity> times_{};
    std::atomic<std::size_t> count_{0};
};

TEST(AudioDeviceThreadTest, RemovingThePlayingDeviceHandsTheBlocksToTheSystemTimerWithoutOverlap) {
    // Drops any manager left by an earlier test, so instance() builds a new one that picks up this
    // test's device source.
    DeviceManager::release();
    // Installed as the current backend before the manager exists, and kept past the inner scope so
    // the release at the end still finds it.
    test::ThreadedStreamBackend streams;
    {
        test::TestGraph graph(kBlock);
        DeviceManager& manager = DeviceManager::instance();
        manager.setAudioDeviceSource(std::make_unique<test::ListedDeviceSource>(
            std::vector<test::ListedDevice>{test::device("Card", "ALSA", 2, 2)}));
        manager.setMidiPortTable(MidiPortTable::makeEmpty());
        manager.init();

        ASSERT_TRUE(manager.claimAudioClock(0));
        AudioDevice& card = graph.add<AudioDevice>("AudioDuplex_0", 0, 2, 2, DeviceKind::Duplex);
        card.addedToLayout();
        test::ProbeGizmol& source = graph.add<test::ProbeGizmol>(test::sampleCounts(0, 1), 0.5f);
        graph.link(source, 0, card, 0);
        DriverJournal journal;
        manager.addListener(&journal);

        ASSERT_TRUE(manager.start());
        ASSERT_TRUE(card.playing());
        // While the card plays, its stream drives the clock and the system timer stays off.
        EXPECT_FALSE(manager.sysTimerRunning());
        // Thirty ticks from the stream give the hand-over something to check before the removal.
        ASSERT_TRUE(journal.waitFor(30));

        card.removedFromLayout();  // while the stream runs
        // Taken only after removedFromLayout returns; the later equality holds only if the removal
        // closed the stream, whose close joins its thread.
        const long callbacksAtRemoval = streams.callbacks.load();
        const std::size_t ticksAtRemoval = journal.count();
        EXPECT_FALSE(card.playing());
        EXPECT_TRUE(manager.sysTimerRunning());
        // Ten more ticks can only come from the system timer now.
        ASSERT_TRUE(journal.waitFor(ticksAtRemoval + 10));
        // Stopping before removeListener keeps any tick from reaching the journal after it is
        // unregistered.
        manager.stop();
        manager.removeListener(&journal);
        EXPECT_EQ(streams.callbacks.load(), callbacksAtRemoval) << "no callback after the removal returned";

        // The stream drove first, then the timer only: never both, never back.
        const std::size_t ticks = std::min(journal.count(), DriverJournal::capacity);
        // Ends as the index of the first tick not made inside the device callback; for example,
        // device ticks 0 to 33 then timer ticks give handOver = 34, which must lie between 30 and
        // ticksAtRemoval.
        std::size_t handOver = 0;
        while (handOver < ticks && journal.fromDevice(handOver)) ++handOver;
        EXPECT_GE(handOver, 30u) << "the stream's blocks before the removal";
        // A device tick at or after ticksAtRemoval would mean the stream drove the clock after the
        // removal returned.
        EXPECT_LE(handOver, ticksAtRemoval);
        for (std::size_t i = handOver; i < ticks; ++i) ASSERT_FALSE(journal.fromDevice(i)) << i;
        // Each block once, in order: no time repeated or skipped across the hand-over.
        for (std::size_t i = 0; i < ticks; ++i) ASSERT_EQ(journal.time(i), static_cast<std::int64_t>(i) * kBlock) << i;
    }
    DeviceManager::release();
}

}  // namespace
}  // namespace sarnox
