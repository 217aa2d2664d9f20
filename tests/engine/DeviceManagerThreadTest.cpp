// Tests of the device manager with its drivers running blocks on their own threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceTestFixtures.h"
#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/FFTSynch.h"
#include "engine/StaticDSP.h"
#include "engine/SysTimer.h"
#include "support/RealtimeCheck.h"
#include "support/RecordingNotifier.h"

namespace sarnox {
namespace {

using test::BlockRecorder;
using test::device;
using test::FixtureDevice;
using test::ListedDevice;
using test::ListedDeviceSource;

// Every expected sample time below is a multiple of this, so the fifth tick of a run from zero
// falls at 4 * 32 = 128.
constexpr int block = 32;  // 0.7 ms at 44100 Hz: real blocks, quickly

// Each test starts from a freshly reinitialized DSP state and a released manager singleton, and
// gets a fresh BlockRecorder that sees every block the manager runs.
class DeviceManagerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The block size given here is the step between ticks, which is what lets
        // expectConsecutiveBlocks demand exact multiples of block.
        StaticDSP::reinitializeForTests(44100, block, 512, 2);
        // The manager is a singleton, so releasing it makes the instance() call in makeManager
        // build one without the devices or listeners of an earlier test.
        DeviceManager::release();
    }
    void TearDown() override {
        // Two tests make the timer refuse to start, and the flag would otherwise make every later
        // test's start fail.
        SysTimer::refuseStartsForTests(false);
        FFTSynch::release();
        DeviceManager::release();
    }

    // The device source and MIDI table are set before init, and the listener is added only after
    // init; the returned reference stays valid until TearDown releases the singleton.
    DeviceManager& makeManager(std::vector<ListedDevice> devices) {
        DeviceManager& manager = DeviceManager::instance();
        manager.setAudioDeviceSource(std::make_unique<ListedDeviceSource>(std::move(devices)));
        manager.setMidiPortTable(MidiPortTable::makeEmpty());
        manager.init();
        manager.addListener(&listener);
        return manager;
    }

    /// The listener's recorded times are 0, B, 2B, ... up to the last one.
    void expectConsecutiveBlocks(const std::vector<std::int64_t>& times, std::int64_t first) {
        // Without this guard an empty record would pass the loop without checking anything.
        ASSERT_FALSE(times.empty());
        // The recorder keeps at most its capacity of 4096 times, so only that many are compared;
        // with first 0 the expected list is 0, 32, 64, and so on.
        for (std::size_t i = 0; i < times.size(); ++i)
            ASSERT_EQ(times[i], first + static_cast<std::int64_t>(i) * block) << "tick " << i;
    }

    BlockRecorder listener;
};

TEST_F(DeviceManagerThreadTest, WithoutDevicesTheSysTimerDrivesEveryBlockAndStopAndStartContinue) {
    DeviceManager& manager = makeManager({});
    test::RealtimeWatch watch;  // the timer's blocks neither allocate nor wait
    // Standard output is captured around start only, so the search below sees just the startup
    // log.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager.start());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("SysTimer started with 1 ms\n"), std::string::npos) << log;
    EXPECT_TRUE(manager.sysTimerRunning());
    ASSERT_TRUE(listener.waitForTicks(5));
    EXPECT_GE(manager.cpuLoad(), 0.0f);
    EXPECT_LT(manager.cpuLoad(), 1000.0f) << "a finite share of the block period";

    manager.stop();
    // Stopping resets the reported load to zero rather than keeping the last measured value.
    EXPECT_EQ(manager.cpuLoad(), 0.0f);
    EXPECT_FALSE(manager.sysTimerRunning());
    const std::size_t ticksAtStop = listener.tickCount();
    const std::int64_t stopTime = manager.sampleTime();
    // The clock advances once per delivered tick, so 5 ticks at stop give a time of 160.
    EXPECT_EQ(stopTime, static_cast<std::int64_t>(ticksAtStop) * block);
    EXPECT_EQ(listener.stopTimes, (std::vector<std::int64_t>{stopTime}));

    ASSERT_TRUE(manager.start());
    // The second start is reported at the time the first run stopped, not at zero, so the clock
    // resumes instead of resetting.
    EXPECT_EQ(listener.startTimes, (std::vector<std::int64_t>{0, stopTime}));
    ASSERT_TRUE(listener.waitForTicks(ticksAtStop + 5));
    manager.stop();
    // No tick once stop returned, and the times ran on across the pause without a gap.
    EXPECT_EQ(listener.tickCount(), static_cast<std::size_t>(manager.sampleTime() / block));
    expectConsecutiveBlocks(listener.times(), 0);
}

TEST_F(DeviceManagerThreadTest, ReleasingTheMasterWhileRunningHandsTheBlocksToTheSysTimer) {
    DeviceManager& manager = makeManager({device("Speakers", "ALSA", 0, 2)});
    FixtureDevice speakers;
    // The clock row is claimed before the device is attached; with a device as master the timer
    // stays idle once started.
    ASSERT_TRUE(manager.claimAudioClock(0));
    manager.audioDeviceAcquired(0, speakers);
    ASSERT_TRUE(manager.start());
    EXPECT_FALSE(manager.sysTimerRunning());

    speakers.stopDevice();  // the module stops its stream before it gives its row back
    manager.audioDeviceReleased(0);
    // Dropping the master while running hands the blocks to the timer at once, so ticks keep
    // arriving.
    EXPECT_TRUE(manager.sysTimerRunning());
    EXPECT_FALSE(manager.clockMaster());
    ASSERT_TRUE(listener.waitForTicks(3));

    // Placing a device while running takes the blocks back from the timer.
    ASSERT_TRUE(manager.claimAudioClock(0));
    manager.audioDeviceAcquired(0, speakers);
    EXPECT_FALSE(manager.sysTimerRunning());
    const std::size_t ticks = listener.tickCount();
    // Across both handovers each delivered tick moved the time by exactly one block.
    EXPECT_EQ(manager.sampleTime(), static_cast<std::int64_t>(ticks) * block);
    manager.stop();
    expectConsecutiveBlocks(listener.times(), 0);
}

TEST_F(DeviceManagerThreadTest, ReleasingTheMasterWhileStoppedStartsNothing) {
    DeviceManager& manager = makeManager({device("Speakers", "ALSA", 0, 2)});
    FixtureDevice speakers;
    ASSERT_TRUE(manager.claimAudioClock(0));
    manager.audioDeviceAcquired(0, speakers);
    // Released before start, so there is no running clock to hand over.
    manager.audioDeviceReleased(0);
    EXPECT_FALSE(manager.sysTimerRunning());
    EXPECT_FALSE(manager.running());
}

TEST_F(DeviceManagerThreadTest, ADeviceThatFailsToStartLeavesTheSysTimerDriving) {
    DeviceManager& manager = makeManager({device("Speakers", "ALSA", 0, 2)});
    // A FixtureDevice built with false counts the start request but reports failure.
    FixtureDevice broken(false);
    ASSERT_TRUE(manager.claimAudioClock(0));
    manager.audioDeviceAcquired(0, broken);
    ASSERT_TRUE(manager.start());
    EXPECT_EQ(broken.starts, 1);
    // Start still succeeds because the timer takes over the blocks after the device fails.
    EXPECT_TRUE(manager.sysTimerRunning());
    ASSERT_TRUE(listener.waitForTicks(2));
    manager.stop();
}

TEST_F(DeviceManagerThreadTest, AFailedTimerStartIsReportedAndProcessingStaysStopped) {
    DeviceManager& manager = makeManager({});
    test::RecordingNotifier notifier;
    SysTimer::refuseStartsForTests(true);
    EXPECT_FALSE(manager.start());
    EXPECT_FALSE(manager.running());
    EXPECT_FALSE(manager.sysTimerRunning());
    // A refused timer start yields exactly one error message and leaves processing stopped.
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(notifier.messages[0].title, "Error");
    EXPECT_EQ(notifier.messages[0].text, "Processing could not start: the system timer could not be started.");
    // Listeners get a start at 0 followed by a stop at 0, so they never stay in a started state.
    EXPECT_EQ(listener.startTimes, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(listener.stopTimes, (std::vector<std::int64_t>{0})) << "the listeners hear that it did not start";
}

TEST_F(DeviceManagerThreadTest, ReleasingTheMasterWhenTheTimerCannotStartStopsProcessing) {
    DeviceManager& manager = makeManager({device("Speakers", "ALSA", 0, 2)});
    FixtureDevice speakers;
    ASSERT_TRUE(manager.claimAudioClock(0));
    manager.audioDeviceAcquired(0, speakers);
    ASSERT_TRUE(manager.start());
    // The notifier is created after start so it counts only what the release reports.
    test::RecordingNotifier notifier;
    SysTimer::refuseStartsForTests(true);
    manager.audioDeviceReleased(0);
    EXPECT_FALSE(manager.running()) << "nothing would tick";
    EXPECT_EQ(notifier.messages.size(), 1u);
}

TEST_F(DeviceManagerThreadTest, BlocksAreSkippedWhileAnotherThreadHoldsTheEngineLock) {
    DeviceManager& manager = makeManager({});
    ASSERT_TRUE(manager.start());
    ASSERT_TRUE(listener.waitForTicks(2));
    // The skip counter belongs to a singleton the fixture never resets, so the test compares
    // against a baseline.
    const std::uint64_t skippedBefore = EngineLock::instance().skippedBlocks();
    {
        EngineLockGuard editing;
        const std::int64_t heldAt = manager.sampleTime();
        // Wait (generously) for the timer to meet the held lock a few times.
        for (int i = 0; i < 20000 && EngineLock::instance().skippedBlocks() < skippedBefore + 3; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        EXPECT_GE(EngineLock::instance().skippedBlocks(), skippedBefore + 3);
        EXPECT_EQ(manager.sampleTime(), heldAt) << "a skipped block does not advance the time";
    }
    const std::size_t ticks = listener.tickCount();
    // Once the guard goes out of scope the timer delivers blocks again.
    ASSERT_TRUE(listener.waitForTicks(ticks + 2));
    manager.stop();
    // Skipped blocks leave no gap, because the time advances only when a block really runs.
    expectConsecutiveBlocks(listener.times(), 0);
}

TEST_F(DeviceManagerThreadTest, FftHopsFollowTheRunningClock) {
    StaticDSP::reinitializeForTests(44100, block, 256, 1);  // a hop every 8 blocks
    DeviceManager& manager = makeManager({});
    // fftHop is called from the timer thread, so the list is guarded by a mutex and capped at the
    // 64 reserved entries so the callback never grows it.
    struct Hops : FFTSynchListener {
        void fftHop(std::int64_t timeSamples) override {
            std::lock_guard<std::mutex> lock(mutex);
            if (times.size() < 64) times.push_back(timeSamples);
        }
        std::mutex mutex;
        std::vector<std::int64_t> times;
    } hops;
    hops.times.reserve(64);
    FFTSynch::instance().addListener(&hops);
    ASSERT_TRUE(manager.start());
    ASSERT_TRUE(listener.waitForTicks(16));
    manager.stop();
    // The listener is removed and the synch released before the unlocked read of hops.times below.
    FFTSynch::instance().removeListener(&hops);
    FFTSynch::release();
    ASSERT_GE(hops.times.size(), 2u);
    // Hop i lands at the start of the block that completes each eight: i = 0 gives 7 * 32 = 224, i
    // = 1 gives 15 * 32 = 480.
    for (std::size_t i = 0; i < hops.times.size(); ++i) EXPECT_EQ(hops.times[i], (8 * (i + 1) - 1) * block);
}

}  // namespace
}  // namespace sarnox
