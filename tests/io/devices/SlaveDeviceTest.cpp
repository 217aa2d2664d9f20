// Tests of the slave device and its link: a host program of our own exchanges blocks with it through shared memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include "engine/DeviceManager.h"
#include "engine/DeviceTestFixtures.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/ProcessingLog.h"
#include "factory/SlaveDeviceFactory.h"
#include "io/devices/DeviceCallbackState.h"
#include "io/devices/SlaveDevice.h"
#include "io/devices/SlaveShareLayout.h"
#include "modules/Gain.h"
#include "modules/ModuleTestHelpers.h"
#include "platform/AppConfig.h"
#include "platform/SharedSemaphore.h"
#include "support/ChildProcess.h"
#include "support/ProbeGizmol.h"
#include "support/ProcessingLogText.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestGraph.h"

// Declared so posix_spawn hands the test's own environment to the host program, including
// GIZMOL_SHARE_PREFIX, which then uses the same shared names.
extern char** environ;

namespace sarnox {
namespace {

using test::drainProcessingLog;

/// Counts the lines holding `text` in what the processing log held.
int countLines(const std::string& log, const std::string& text) {
    int count = 0;
    // Counts occurrences that do not overlap, by resuming the search just past each match. For
    // example, "aaaa" searched for "aa" gives 2.
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
    return count;
}

/// A base directory (with or without the companion library), a name prefix of
/// its own for every shared name, and an initialised device manager.
class SlaveRig {
public:
    explicit SlaveRig(bool withLibrary = true) {
        static int runs = 0;
        // The prefix combines the process id with a run counter local to this process. For pid
        // 4242 and the second rig this gives "gizmoltest4242_2_", so leftovers of earlier rigs or
        // of parallel test processes are never reused.
        prefix_ = "gizmoltest" + std::to_string(getpid()) + "_" + std::to_string(++runs) + "_";
        setenv("GIZMOL_SHARE_PREFIX", prefix_.c_str(), 1);
        // The old base directory is saved so the destructor can put it back. An empty result is
        // treated as no entry at all.
        previousBase_ = AppConfig::instance().readString("/base_dir", "");
        AppConfig::instance().writeString("/base_dir", base_.path().string());
        if (withLibrary) installLibrary(GIZMOL_SHARE_LIBRARY);
        // Drained so that later log checks see only lines written during this rig.
        drainProcessingLog();
        // The manager is released before instance() so that the new one scans the new base
        // directory. The empty audio source and MIDI table leave the slave rows as the only
        // devices it offers.
        DeviceManager::release();
        DeviceManager& manager = DeviceManager::instance();
        manager.setAudioDeviceSource(std::make_unique<test::ListedDeviceSource>(std::vector<test::ListedDevice>{}));
        manager.setMidiPortTable(MidiPortTable::makeEmpty());
        manager.init();
    }

    ~SlaveRig() {
        // The manager goes first, so its links close before their shared areas are unlinked.
        DeviceManager::release();
        const std::string areas = "/" + prefix_ + "GizmolShare_" + std::to_string(static_cast<long>(geteuid()));
        // Shared memory outlives the processes that map it, so without these unlinks the next
        // rig's names would already exist.
        for (const char* suffix : {"_in", "_out", "_keys"}) shm_unlink((areas + suffix).c_str());
        if (previousBase_.empty())
            AppConfig::instance().deleteEntry("/base_dir");
        else
            AppConfig::instance().writeString("/base_dir", previousBase_);
        unsetenv("GIZMOL_SHARE_PREFIX");
    }

    void installLibrary(const std::string& from) {
        // Overwrites any earlier file, so a test can swap libraries in place.
        std::filesystem::copy_file(from, libraryPath(), std::filesystem::copy_options::overwrite_existing);
        // Sets an explicit 0755 mode. A later test shows that a library others can write (0777) is
        // refused.
        std::filesystem::permissions(libraryPath(), std::filesystem::perms(0755));
    }
    std::string libraryPath() const { return base_.file(SlaveShareLayout::libraryFile); }
    const std::string& prefix() const { return prefix_; }

    /// Runs the host program to its end; its exit code (-1: killed or timed out).
    int runHost(int blocks, const std::string& factors, int settle = 1) const {
        // Waits at most 60 seconds for the host program to finish.
        const pid_t pid = spawnHost(blocks, factors, settle);
        return waitHost(pid, 60);
    }

    pid_t spawnHost(int blocks, const std::string& factors, int settle = 1) const {
        const std::string library = libraryPath();
        const std::string count = std::to_string(blocks);
        const std::string settleText = std::to_string(settle);
        // argv[0] is the program path, followed by the library path, the block count, the
        // comma-separated factors and the settle value. The strings stay alive as locals until the
        // spawn returns.
        std::vector<char*> argv{const_cast<char*>(GIZMOL_SLAVE_HOST), const_cast<char*>(library.c_str()),
                                const_cast<char*>(count.c_str()), const_cast<char*>(factors.c_str()),
                                const_cast<char*>(settleText.c_str()), nullptr};
        pid_t pid = -1;
        // Returns -1 when the spawn itself fails.
        if (posix_spawn(&pid, GIZMOL_SLAVE_HOST, nullptr, nullptr, argv.data(), environ) != 0) return -1;
        return pid;
    }

    // The timeout is given in seconds.
    static int waitHost(pid_t pid, int seconds) { return test::exitCodeOfChild(pid, seconds); }

private:
    test::TempDir base_;
    std::string prefix_;
    std::string previousBase_;
};

/// The slave device of the rig's row, placed, with a gain of 0.5 from host
/// channel 0 back to host channel 0 and host channel 1 straight back.
struct GainLoop {
    // When the factory does not make a SlaveDevice, slave stays null and the graph is left empty;
    // every test asserts on slave before going on. Host channel 0 leaves through output 0, is
    // halved by the gain and goes back to input 0, while channel 1 loops back directly. That is
    // why the hosts are run with factors "0.5,1".
    explicit GainLoop(int blockSize) : graph(blockSize) {
        SlaveDeviceFactory factory;
        std::unique_ptr<Gizmol> made = factory.create("SlaveDuplex_0");
        slave = dynamic_cast<SlaveDevice*>(made.get());
        if (!slave) return;
        graph.adopt(std::move(made));
        gain = &graph.add<Gain>();
        test::setAndNotify(*gain, Gain::AmplitudeParameter, 0.5f);
        graph.link(*slave, 0, *gain, 0);
        graph.link(*gain, 0, *slave, 0);
        graph.link(*slave, 1, *slave, 1);
        // Placed only after all links are made.
        slave->addedToLayout();
    }
    ~GainLoop() {
        // Runs before the graph member is destroyed, so the device leaves the layout while it
        // still exists.
        if (slave) slave->removedFromLayout();
    }
    test::TestGraph graph;
    SlaveDevice* slave = nullptr;
    Gain* gain = nullptr;
};

TEST(SlaveDeviceTest, TheDeviceManagerOffersOneDuplexRowOnlyWhenTheLibraryIsThere) {
    EXPECT_STREQ(DeviceManager::slaveLibraryFile, SlaveShareLayout::libraryFile);
    {
        SlaveRig rig(false);
        // With no library in the base directory, the manager offers no slave rows.
        EXPECT_EQ(DeviceManager::instance().slaveDeviceCount(), 0);
    }
    SlaveRig rig;
    ASSERT_EQ(DeviceManager::instance().slaveDeviceCount(), 1);
    const MidiDeviceRecord row = DeviceManager::instance().slaveDevice(0);
    EXPECT_EQ(row.kind, DeviceKind::Duplex);
    EXPECT_EQ(row.displayName, "GizmolShare(duplex)");
    EXPECT_EQ(row.hasInput, 16);
    EXPECT_EQ(row.hasOutput, 16);
    EXPECT_TRUE(row.free);
    EXPECT_TRUE(row.usable);

    SlaveDeviceFactory factory;
    std::unique_ptr<Gizmol> made = factory.create("SlaveDuplex_0");
    ASSERT_TRUE(dynamic_cast<SlaveDevice*>(made.get()));
    EXPECT_EQ(made->getName(), "GizmolShare(duplex)");
    EXPECT_EQ(made->getGuiKind(), GuiKind::None);
}

TEST(SlaveDeviceTest, ChannelCountsAreClampedToWhatTheAreasHold) {
    SlaveRig rig;
    test::TestGraph graph(256);
    // Asks for 40 inputs and -3 outputs, which become 16 and 0. The 16 host inputs show up as the
    // device's 16 output channels in the graph.
    SlaveDevice& device = graph.add<SlaveDevice>("SlaveDuplex_0", 0, 40, -3, DeviceKind::Duplex);
    EXPECT_EQ(device.inputCount(), 16);
    EXPECT_EQ(device.outputCount(), 0);
    EXPECT_EQ(device.getOutputChannels().size(), 16u);
    EXPECT_EQ(device.getInputChannels().size(), 0u);
}

TEST(SlaveDeviceTest, AMissingLibraryIsShownOnceAndTheSystemTimerDrives) {
    SlaveRig rig(false);
    DeviceManager& manager = DeviceManager::instance();
    // Adds a row by hand, because the rig without a library lists none.
    manager.addSlaveDevice(MidiDeviceRecord{nullptr, DeviceKind::Duplex, "Host(duplex)", 2, 2, true, true});
    test::RecordingNotifier notifier;
    GainLoop loop(256);
    ASSERT_TRUE(loop.slave);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].title, "DLL not found!!!");
    EXPECT_EQ(notifier.messages[0].text, "libGizmolShare.so");
    // Creating the device showed the box, before any start.
    EXPECT_EQ(loop.slave->link()->libraryState(), SlaveComWin32Shared::LibraryState::Missing);

    // Start still succeeds without the library. The link does not run, and the system timer drives
    // processing instead.
    ASSERT_TRUE(manager.start());
    EXPECT_FALSE(loop.slave->playing());
    EXPECT_FALSE(loop.slave->link()->running());
    EXPECT_TRUE(manager.sysTimerRunning());
    manager.stop();
    EXPECT_EQ(notifier.messages.size(), 1u) << "the box is shown once";
}

TEST(SlaveDeviceTest, AWrongLibraryIsLoggedAndUnloadedWithoutABox) {
    SlaveRig rig;
    test::RecordingNotifier notifier;
    // The library is a plain text file, then a library without the lookups.
    std::filesystem::remove(rig.libraryPath());
    {
        std::FILE* file = std::fopen(rig.libraryPath().c_str(), "w");
        std::fputs("not a library\n", file);
        std::fclose(file);
    }
    // The link writes its log lines to stdout, which is captured here so they can be counted at
    // the end.
    testing::internal::CaptureStdout();
    {
        SlaveComWin32Shared link(nullptr);
        EXPECT_EQ(link.libraryState(), SlaveComWin32Shared::LibraryState::Wrong);
        EXPECT_FALSE(link.start());
    }
    rig.installLibrary(std::string(GIZMOL_TEST_BINARY_DIR) + "/fixtures/plugins/gain.so");
    {
        SlaveComWin32Shared link(nullptr);
        EXPECT_EQ(link.libraryState(), SlaveComWin32Shared::LibraryState::Wrong);
    }
    // The right library whose input marker was overwritten.
    rig.installLibrary(GIZMOL_SHARE_LIBRARY);
    // Holding the library open makes the link's own load return this same loaded copy, so it sees
    // the first input value overwritten below.
    void* held = dlopen(rig.libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(held);
    auto getInput = reinterpret_cast<float* (*)()>(dlsym(held, "getInput"));
    ASSERT_TRUE(getInput && getInput());
    getInput()[0] = 0.0f;
    {
        SlaveComWin32Shared link(nullptr);
        EXPECT_EQ(link.libraryState(), SlaveComWin32Shared::LibraryState::Wrong);
        EXPECT_FALSE(link.start());
    }
    dlclose(held);
    // A library others may change is not loaded.
    std::filesystem::permissions(rig.libraryPath(), std::filesystem::perms(0777));
    {
        SlaveComWin32Shared link(nullptr);
        EXPECT_EQ(link.libraryState(), SlaveComWin32Shared::LibraryState::Wrong);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    // Exactly three of the four rejections write this line, and one writes "wrong!!". A mapping is
    // never reported as ok.
    EXPECT_EQ(countLines(log, "It's a dll but not the one i want!"), 3) << log;
    EXPECT_EQ(countLines(log, "GizmolShare wrong!!"), 1) << log;
    EXPECT_EQ(countLines(log, "GizmolShare mapping ok"), 0) << log;
    EXPECT_TRUE(notifier.messages.empty());
}

TEST(SlaveDeviceTest, AHostProcessGetsEveryBlockBackThroughTheGraphExactlyOnce) {
    // Each block size runs on a fresh rig, so shared names and manager state do not carry over
    // between passes.
    for (const int blockSize : {256, 64, 32}) {
        SCOPED_TRACE(blockSize);
        SlaveRig rig;
        GainLoop loop(blockSize);
        ASSERT_TRUE(loop.slave);
        ASSERT_EQ(loop.slave->link()->libraryState(), SlaveComWin32Shared::LibraryState::Ready);
        DeviceManager& manager = DeviceManager::instance();
        ASSERT_TRUE(manager.start());
        ASSERT_TRUE(loop.slave->playing());
        // A linked slave device drives processing itself, so the system timer is off.
        EXPECT_FALSE(manager.sysTimerRunning());

        constexpr int blocks = 200;
        EXPECT_EQ(rig.runHost(blocks, "0.5,1"), 0);
        EXPECT_EQ(loop.slave->link()->exchanges(), blocks);
        // Each host block is 256 samples whatever the engine block size. At 64, for example, one
        // exchange runs four engine blocks, and 200 exchanges advance 51200 samples.
        EXPECT_EQ(manager.sampleTime(), static_cast<std::int64_t>(blocks) * 256) << "256 / block engine blocks each";
        EXPECT_FALSE(DeviceCallbackState::blockInProgress());
        manager.stop();
        EXPECT_FALSE(loop.slave->link()->running());
    }
}

TEST(SlaveDeviceTest, StopAndStartLeaveOneLinkThreadAndAKilledRunOrHostHangsNothing) {
    SlaveRig rig;
    // A run that was killed left its semaphore holding an answer.
    const pid_t child = fork();
    if (child == 0) {
        sharedSemaphoreCreate(1, 1, (rig.prefix() + SlaveShareLayout::linkSemaphore).c_str());
        _exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(SlaveRig::waitHost(child, 10), 0);

    GainLoop loop(128);
    ASSERT_TRUE(loop.slave);
    DeviceManager& manager = DeviceManager::instance();
    ASSERT_TRUE(manager.start());
    EXPECT_EQ(rig.runHost(20, "0.5,1"), 0);

    // A host killed in the middle of its blocks.
    const pid_t host = rig.spawnHost(1000000, "0.5,1");
    ASSERT_GT(host, 0);
    // Polls for up to 2000 times 5 ms, about ten seconds, until at least 40 exchanges have
    // happened, so the host is killed in the middle of a run.
    for (int i = 0; i < 2000 && loop.slave->link()->exchanges() < 40; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(loop.slave->link()->exchanges(), 40);
    kill(host, SIGKILL);
    SlaveRig::waitHost(host, 10);

    for (int round = 0; round < 3; ++round) {
        manager.stop();
        EXPECT_FALSE(loop.slave->link()->running());
        ASSERT_TRUE(manager.start());
        EXPECT_TRUE(loop.slave->link()->running());
        // A start while running still reports success.
        EXPECT_TRUE(loop.slave->link()->start()) << "a second start makes no second thread";
        EXPECT_EQ(rig.runHost(30, "0.5,1"), 0) << round;
        // Each round counts exactly its own 30 exchanges, so the count starts over with each
        // start.
        EXPECT_EQ(loop.slave->link()->exchanges(), 30) << "each host block answered by one thread, once";
    }
    manager.stop();
}

TEST(SlaveDeviceTest, TheReadyMarkStandsOnlyWhileTheLinkRuns) {
    SlaveRig rig;
    // The shared areas as a host sees them: they outlive every process that maps them.
    void* library = dlopen(rig.libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library);
    auto getKeys = reinterpret_cast<std::int32_t* (*)()>(dlsym(library, "getKeys"));
    ASSERT_TRUE(getKeys);
    std::int32_t* keys = getKeys();
    ASSERT_TRUE(keys);
    // The ready mark is an int in the shared key area. It is read with acquire and written with
    // release, since other processes share it.
    const auto ready = [keys] { return __atomic_load_n(&keys[SlaveShareLayout::keyLinkReady], __ATOMIC_ACQUIRE); };
    // A run that was killed left the mark standing.
    __atomic_store_n(&keys[SlaveShareLayout::keyLinkReady], 1, __ATOMIC_RELEASE);
    {
        GainLoop loop(256);
        ASSERT_TRUE(loop.slave);
        EXPECT_EQ(ready(), 1) << "left by the killed run";
        DeviceManager& manager = DeviceManager::instance();
        ASSERT_TRUE(manager.start());
        EXPECT_EQ(rig.runHost(10, "0.5,1"), 0);
        EXPECT_EQ(ready(), 1);
        manager.stop();
        // Stop clears the mark, even though it was first left standing by the earlier run.
        EXPECT_EQ(ready(), 0) << "a host that starts now must wait for the next start";

        // Started again: the mark comes back with the thread, and the link answers.
        ASSERT_TRUE(manager.start());
        EXPECT_EQ(rig.runHost(10, "0.5,1"), 0);
        manager.stop();
    }
    // Leaving the loop's scope leaves the mark cleared.
    EXPECT_EQ(ready(), 0);
    dlclose(library);
}

TEST(SlaveDeviceTest, EverySlaveDeviceOfARunLinksNotOnlyTheFirst) {
    SlaveRig rig;
    DeviceManager& manager = DeviceManager::instance();
    testing::internal::CaptureStdout();
    // The first device is deleted after its run (a layout closed); the second is only taken
    // off the layout and kept (an undo step holds it) while the third is made and placed.
    std::unique_ptr<GainLoop> kept;
    for (int device = 0; device < 3; ++device) {
        SCOPED_TRACE(device);
        auto loop = std::make_unique<GainLoop>(64);
        ASSERT_TRUE(loop->slave);
        // The manager is started only once. Devices 1 and 2 are linked when they are placed into a
        // run that is already going.
        if (device == 0) ASSERT_TRUE(manager.start());
        EXPECT_EQ(loop->slave->link()->libraryState(), SlaveComWin32Shared::LibraryState::Ready);
        EXPECT_TRUE(loop->slave->playing());
        EXPECT_FALSE(manager.sysTimerRunning());
        EXPECT_EQ(rig.runHost(20, "0.5,1"), 0);
        EXPECT_EQ(loop->slave->link()->exchanges(), 20);
        if (device == 0) {
            loop.reset();
            // RTLD_NOLOAD returns a handle only when the library is still loaded, without loading
            // it. Null shows that closing the only link unloaded it.
            void* stillLoaded = dlopen(rig.libraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
            EXPECT_EQ(stillLoaded, nullptr) << "the last link to close the library unloads it";
            if (stillLoaded) dlclose(stillLoaded);
        } else if (device == 1) {
            // Taken off the layout, the device stops its link but stays alive while device 2 is
            // made and placed.
            loop->slave->removedFromLayout();
            EXPECT_FALSE(loop->slave->link()->running());
            kept = std::move(loop);
        }
    }
    // The same device placed again links again.
    kept.reset();
    {
        GainLoop loop(64);
        ASSERT_TRUE(loop.slave);
        // Removing and adding the same device again must link it again.
        loop.slave->removedFromLayout();
        loop.slave->addedToLayout();
        EXPECT_TRUE(loop.slave->playing());
        EXPECT_EQ(rig.runHost(20, "0.5,1"), 0);
    }
    manager.stop();
    const std::string log = testing::internal::GetCapturedStdout();
    // No library was ever judged wrong across all of these loads and unloads.
    EXPECT_EQ(countLines(log, "GizmolShare wrong!!"), 0) << log;
}

/// Truncates one of the rig's shared areas, as a broken or hostile host may.
void truncateArea(const SlaveRig& rig, const char* suffix) {
    // Uses the same naming as the rig's destructor: a slash, the prefix, "GizmolShare_", the
    // effective user id, then the area suffix.
    const std::string name =
        "/" + rig.prefix() + "GizmolShare_" + std::to_string(static_cast<long>(geteuid())) + suffix;
    const int fd = shm_open(name.c_str(), O_RDWR, 0600);
    ASSERT_GE(fd, 0) << name;
    EXPECT_EQ(ftruncate(fd, 0), 0);
    close(fd);
}

TEST(SlaveDeviceTest, AHostThatShrinksTheSharedAreasIsReportedAndNothingDies) {
    // Each area is shrunk on a fresh rig. The five blocks before the shrink show that the link
    // works first.
    for (const char* suffix : {"_in", "_out", "_keys"}) {
        SCOPED_TRACE(suffix);
        SlaveRig rig;
        test::RecordingNotifier notifier;
        GainLoop loop(64);
        ASSERT_TRUE(loop.slave);
        DeviceManager& manager = DeviceManager::instance();
        ASSERT_TRUE(manager.start());
        EXPECT_EQ(rig.runHost(5, "0.5,1"), 0);

        // The host shrinks an area, then sends a block.
        truncateArea(rig, suffix);
        const std::string prefix = rig.prefix();
        // The test acts as the host. It opens both semaphores, with a count of 0 if it creates
        // them, and posts one block.
        SharedSemaphore* host = sharedSemaphoreCreate(0, 1, (prefix + SlaveShareLayout::hostSemaphore).c_str());
        SharedSemaphore* answer = sharedSemaphoreCreate(0, 1, (prefix + SlaveShareLayout::linkSemaphore).c_str());
        ASSERT_TRUE(host && answer);
        ASSERT_TRUE(sharedSemaphoreRelease(host, 1, nullptr));
        // Waits up to about ten seconds for the processing side to latch the error.
        for (int i = 0; i < 2000 && !DeviceCallbackState::errorLatched(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(DeviceCallbackState::errorLatched());
        // Waits 200 ms on the answer semaphore and must not be signalled.
        EXPECT_NE(sharedSemaphoreWait(answer, 200), sharedSemaphoreSignalled) << "a broken exchange is not answered";

        // Only the GUI idle turns the latched error into a stop and a message, so nothing changes
        // before this call.
        GuiIdleGenerator::instance().idle();  // the GUI thread stops processing and tells the user
        EXPECT_FALSE(manager.running());
        EXPECT_FALSE(loop.slave->link()->running());
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0].title, "Audio thread processing error!");
        EXPECT_EQ(notifier.messages[0].text.rfind("The host program broke the link: its shared memory", 0), 0u)
            << notifier.messages[0].text;

        // Starting again over the broken areas is refused and told, without touching them.
        notifier.messages.clear();
        // Start still succeeds and falls back to the system timer. The link refuses the broken
        // areas and reports it in one message.
        EXPECT_TRUE(manager.start()) << "the system timer drives";
        EXPECT_FALSE(loop.slave->playing());
        EXPECT_TRUE(manager.sysTimerRunning());
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0].text, "The link to the host program could not be started.");
        manager.stop();
        sharedSemaphoreClose(host);
        sharedSemaphoreClose(answer);
    }
}

TEST(SlaveDeviceTest, AHostThatFloodsTheAnswerSemaphoreIsRefusedAtOnce) {
    SlaveRig rig;
    test::RecordingNotifier notifier;
    // The host made the link's semaphore first, with room for a flood of answers, and filled it.
    constexpr int flood = 100000;
    // Created before the device, with 100000 answers already counted.
    SharedSemaphore* answers =
        sharedSemaphoreCreate(flood, flood, (rig.prefix() + SlaveShareLayout::linkSemaphore).c_str());
    ASSERT_TRUE(answers);
    GainLoop loop(256);
    ASSERT_TRUE(loop.slave);
    DeviceManager& manager = DeviceManager::instance();
    ASSERT_TRUE(manager.start());
    EXPECT_FALSE(loop.slave->playing());
    EXPECT_TRUE(manager.sysTimerRunning());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, "The link to the host program could not be started.");
    int left = 0;
    // Releasing 0 changes nothing and reads back the count that is left.
    ASSERT_TRUE(sharedSemaphoreRelease(answers, 0, &left));
    // More than flood - 100 answers remain, so the start drew only a few before refusing.
    EXPECT_GT(left, flood - 100) << "the start took only a few of them";
    manager.stop();
    sharedSemaphoreClose(answers);
}

/// A producer whose block throws.
class ThrowingProbe : public test::ProbeGizmol {
public:
    // Built with sample counts of 0 and 1 and a value of 0.5.
    ThrowingProbe() : ProbeGizmol(test::sampleCounts(0, 1), 0.5f) {}
    void processSamples(float** inputs, float** outputs, int frames) override {
        // Every block throws, so the first processed block already fails.
        throw std::runtime_error("Broken module");
    }
};

TEST(SlaveDeviceTest, AFailingBlockSilencesTheHostAndTheGuiThreadStopsTheLink) {
    SlaveRig rig;
    test::RecordingNotifier notifier;
    test::TestGraph graph(64);
    SlaveDeviceFactory factory;
    std::unique_ptr<Gizmol> made = factory.create("SlaveDuplex_0");
    SlaveDevice* slave = dynamic_cast<SlaveDevice*>(made.get());
    ASSERT_TRUE(slave);
    graph.adopt(std::move(made));
    ThrowingProbe& broken = graph.add<ThrowingProbe>();
    // Only input 0 is fed by the failing module, while channel 1 loops back.
    graph.link(broken, 0, *slave, 0);
    graph.link(*slave, 1, *slave, 1);
    slave->addedToLayout();
    DeviceManager& manager = DeviceManager::instance();
    ASSERT_TRUE(manager.start());

    // Every answer is silence, from the failing block on; the link keeps answering.
    EXPECT_EQ(rig.runHost(5, "0", 0), 0);
    EXPECT_TRUE(DeviceCallbackState::errorLatched());
    EXPECT_TRUE(slave->link()->running()) << "the link's thread does not stop itself";
    EXPECT_TRUE(notifier.messages.empty());

    // The GUI thread stops the manager and the link. Its one message is the exception's text
    // followed by the fixed advice.
    GuiIdleGenerator::instance().idle();  // the GUI thread stops processing and joins the link
    EXPECT_FALSE(manager.running());
    EXPECT_FALSE(slave->playing());
    EXPECT_FALSE(slave->link()->running());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].title, "Audio thread processing error!");
    EXPECT_EQ(notifier.messages[0].text,
              "Broken module We strongly encorage you to save your work now and restart Gizmol. ");
    slave->removedFromLayout();
}

TEST(SlaveDeviceTest, TheLinkLogsChangesOfItsStateNotEveryWait) {
    SlaveRig rig;
    GainLoop loop(256);
    ASSERT_TRUE(loop.slave);
    DeviceManager& manager = DeviceManager::instance();
    ASSERT_TRUE(manager.start());
    // No host has mapped the areas: one pause of a second, then time-outs every 100 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    manager.stop();
    const std::string log = drainProcessingLog();
    // Each state line appears once, however many waits happened.
    EXPECT_EQ(countLines(log, "host is NOT yet mapped"), 1) << log;
    EXPECT_EQ(countLines(log, "waiting for a HOST slot"), 1) << log;
    EXPECT_EQ(countLines(log, "TIMEOUT"), 1) << log;
    EXPECT_EQ(countLines(log, "attaching to host"), 1) << log;
}

TEST(SlaveDeviceTest, AnExchangeWhileStoppedProcessesNothing) {
    SlaveRig rig;
    test::TestGraph graph(256);
    // The device is made directly and never started, so its callback runs as though after a stop.
    SlaveDevice& device = graph.add<SlaveDevice>("SlaveDuplex_0", 0, 2, 2, DeviceKind::Duplex);
    // The output starts filled with 7.0, so any sample left unwritten would show.
    std::vector<float> in(256, 1.0f), out(256, 7.0f);
    // Only the first two of the 16 channel pointers are set; the rest are null.
    float* inputs[16] = {in.data(), in.data()};
    float* outputs[16] = {out.data(), out.data()};
    drainProcessingLog();
    device.slaveCallback(inputs, outputs, 256);
    EXPECT_FALSE(DeviceCallbackState::blockInProgress());
    // Every output sample is cleared to zero.
    for (float sample : out) ASSERT_EQ(sample, 0.0f);
    // The callback writes exactly one log line when it runs while stopped.
    EXPECT_EQ(countLines(drainProcessingLog(), "paDuplexCallback after stop!!!"), 1);
}

}  // namespace
}  // namespace sarnox
