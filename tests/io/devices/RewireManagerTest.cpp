// The mixer host against the test mixer library built in the tree.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/GuiIdleGenerator.h"
#include "engine/StaticDSP.h"
#include "io/devices/MixerIdleDrive.h"
#include "io/devices/RewireManager.h"
#include "support/RecordingNotifier.h"

namespace sarnox {
namespace {

// Builds the path of a fixture folder under the test binary directory. The default "mixer" holds
// the working test library; the tests also pass "mixer-incomplete" and "no-such-folder".
std::string mixerFolder(const char* name = "mixer") {
    return std::string(GIZMOL_TEST_BINARY_DIR) + "/fixtures/" + name;
}

/// The test library's controls, reached through a handle of our own (the
/// same loaded copy the host opens).
class MixerControls {
public:
    // Opens the library eagerly and resets its counters and scripted results at once, so each
    // fixture starts from a known state. Settings made through this handle are what the host sees
    // when it opens the library.
    explicit MixerControls(const std::string& folder) {
        handle_ = dlopen((folder + "/ReWire.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) call<void (*)()>("TestMixerReset")();
    }
    // Closing drops only this handle's reference to the library.
    ~MixerControls() {
        if (handle_) dlclose(handle_);
    }
    template <typename Fn>
    Fn call(const char* name) const {
        // Looks up an exported symbol by name and casts it to the caller's function type, so Fn
        // must match the export's real signature.
        return reinterpret_cast<Fn>(dlsym(handle_, name));
    }
    bool loaded() const { return handle_ != nullptr; }
    void addDevice(const char* name, std::int32_t channels) {
        call<void (*)(const char*, std::int32_t)>("TestMixerAddDevice")(name, channels);
    }
    // The name is the exported setter or getter itself, e.g. "TestMixerSetOpenResult" or
    // "TestMixerCloses". set passes one int32, and get calls a getter that takes no arguments.
    void set(const char* name, std::int32_t value) const { call<void (*)(std::int32_t)>(name)(value); }
    int get(const char* name) const { return call<int (*)()>(name)(); }

private:
    void* handle_ = nullptr;
};

class RewireManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets a 48000 Hz rate and a 128-sample buffer, which the opening test later reads back as
        // the values the library was opened with. ASSERT ends the test early when the library
        // could not be loaded.
        StaticDSP::reinitializeForTests(48000, 128, 1024, 4);
        ASSERT_TRUE(controls.loaded());
    }
    void TearDown() override {
        // existingInstance keeps teardown from creating a manager for a test that already released
        // one. Stop, then release, so that each test gets a fresh singleton.
        if (RewireManager* manager = RewireManager::existingInstance()) manager->stop();
        RewireManager::release();
    }

    // Folder and a zero exit sleep are set before start, so start uses this folder and stop's
    // waits do not sleep.
    RewireManager& startedHost(const std::string& folder = mixerFolder()) {
        RewireManager& manager = RewireManager::instance();
        manager.setLibraryFolder(folder);
        manager.setExitSleep(std::chrono::milliseconds(0));
        manager.start();
        return manager;
    }

    // A member initialiser, so the library is loaded and reset when the fixture is constructed,
    // before SetUp checks it.
    MixerControls controls{mixerFolder()};
    test::RecordingNotifier notifier;
};

// Bass reports 300 channels, and deviceInfo gives back 256. slot(2) can be asked for with only two
// devices and reports not present. takeDevice clears available, and releaseDevice sets it again.
TEST_F(RewireManagerTest, OpensWithTheGlobalSettingsAndListsTheDevices) {
    controls.addDevice("Drums", 2);
    controls.addDevice("Bass", 300);
    RewireManager& manager = startedHost();
    EXPECT_TRUE(manager.opened());
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(controls.get("TestMixerOpenSampleRate"), 48000);
    EXPECT_EQ(controls.get("TestMixerOpenBufferSize"), 128);
    ASSERT_EQ(manager.deviceCount(), 2);
    EXPECT_EQ(manager.slot(0).name, "Drums");
    EXPECT_TRUE(manager.slot(0).present);
    EXPECT_TRUE(manager.slot(0).available);
    EXPECT_EQ(manager.slot(1).name, "Bass");
    EXPECT_FALSE(manager.slot(2).present);
    EXPECT_EQ(manager.deviceInfo(0)->channelCount, 2);
    EXPECT_STREQ(manager.deviceInfo(0)->channelNames[1], "Channel 2");
    EXPECT_EQ(manager.deviceInfo(1)->channelCount, 256) << "a peer's channel count is clamped";
    EXPECT_EQ(manager.deviceInfo(2), nullptr);

    manager.takeDevice(1);
    EXPECT_FALSE(manager.slot(1).available);
    manager.releaseDevice(1);
    EXPECT_TRUE(manager.slot(1).available);
}

// A reported count of 1000 is cut to kSlotCount, so slot 255 is the last one filled. Its expected
// name is kDeviceNameSize - 1 characters, the most a terminated buffer of that size holds.
TEST_F(RewireManagerTest, ADeviceCountAbove256IsCappedAndUnterminatedNamesAreBounded) {
    controls.set("TestMixerSetReportedCount", 1000);
    RewireManager& manager = startedHost();
    ASSERT_TRUE(manager.opened());
    EXPECT_EQ(manager.deviceCount(), RewireManager::kSlotCount);
    EXPECT_EQ(manager.slot(255).name, std::string(mixer::kDeviceNameSize - 1, 'x'));
    EXPECT_EQ(manager.deviceInfo(255)->channelCount, 256);
}

// Each case resets the library and releases the manager, so every pass opens afresh. Result 7 has
// its own text, while result 3 gets the generic text ending in the number. Stopping after a failed
// open makes no close call.
TEST_F(RewireManagerTest, OpenFailuresShowTheirBoxAndLeaveTheHostClosed) {
    struct Case {
        std::int32_t result;
        const char* text;
    };
    for (const Case& c : {Case{7, "Another ReWire Mixer application is already running"},
                          Case{3, "Unable to open ReWire subsystem, error: 3"}}) {
        SCOPED_TRACE(c.text);
        controls.call<void (*)()>("TestMixerReset")();
        controls.addDevice("Drums", 2);
        controls.set("TestMixerSetOpenResult", c.result);
        notifier.messages.clear();
        RewireManager& manager = startedHost();
        EXPECT_FALSE(manager.opened());
        EXPECT_EQ(manager.deviceCount(), 0);
        EXPECT_FALSE(manager.slot(0).present);
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(notifier.messages[0].title, "ReWire Error");
        EXPECT_EQ(notifier.messages[0].text, c.text);
        manager.stop();
        EXPECT_EQ(controls.get("TestMixerCloses"), 0);
        RewireManager::release();
    }
}

// The release between the two halves matters, because start runs once per instance. A missing
// entry point is reported through the generic text with kResultMissingEntryPoint.
TEST_F(RewireManagerTest, NoLibraryIsQuietAndALibraryWithoutEveryEntryPointIsReported) {
    RewireManager& manager = startedHost(mixerFolder("no-such-folder"));
    EXPECT_FALSE(manager.opened());
    EXPECT_TRUE(notifier.messages.empty()) << "no box when no library is installed";
    manager.stop();
    RewireManager::release();

    RewireManager& incomplete = startedHost(mixerFolder("mixer-incomplete"));
    EXPECT_FALSE(incomplete.opened());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text,
              "Unable to open ReWire subsystem, error: " + std::to_string(mixer::kResultMissingEntryPoint));
}

// Making the info call fail at index 1 aborts the listing after one device had been read. The host
// ends unopened and empty, and it has closed the library exactly once.
TEST_F(RewireManagerTest, AFailedListingClosesTheLibraryAgain) {
    controls.addDevice("Drums", 2);
    controls.addDevice("Bass", 2);
    controls.set("TestMixerFailInfoAt", 1);
    RewireManager& manager = startedHost();
    EXPECT_FALSE(manager.opened());
    EXPECT_EQ(manager.deviceCount(), 0);
    EXPECT_FALSE(manager.slot(0).present);
    EXPECT_EQ(controls.get("TestMixerCloses"), 1);
}

// Counts the idle drives the host gives a placed module.
class CountingModule : public MixerIdleDrive {
public:
    void idleDrive() override { ++drives; }
    int drives = 0;
};

// After releaseDevice(0) the module in slot 0 is no longer driven. After stop the library's idle
// count no longer grows, so stop has removed the idle listener.
TEST_F(RewireManagerTest, GuiIdleRunsTheLibraryAndThePlacedModulesOnlyWhileOpen) {
    controls.addDevice("Drums", 2);
    RewireManager& manager = startedHost();
    CountingModule module;
    manager.setModule(0, &module);
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(controls.get("TestMixerIdles"), 1);
    EXPECT_EQ(module.drives, 1);
    manager.releaseDevice(0);
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(module.drives, 1);
    manager.stop();
    const int idles = controls.get("TestMixerIdles");
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(controls.get("TestMixerIdles"), idles) << "left the idle listeners at stop";
}

// Bass is added after the first start and never shows up, so the second start does not list the
// devices again.
TEST_F(RewireManagerTest, StartRunsOnce) {
    controls.addDevice("Drums", 2);
    RewireManager& manager = startedHost();
    controls.addDevice("Bass", 2);
    manager.start();
    EXPECT_EQ(manager.deviceCount(), 1);
}

TEST_F(RewireManagerTest, ExitWaitsForTheLibraryToAllowClosing) {
    controls.addDevice("Drums", 2);
    RewireManager& manager = startedHost();
    // Refusing twice: both passes of the first round end with a no, then
    // canQuit's question finds yes.
    controls.set("TestMixerSetCloseRefusals", 2);
    manager.stop();
    EXPECT_FALSE(manager.opened());
    EXPECT_EQ(controls.get("TestMixerCloses"), 1);
    // Each refused pass runs kIdlesPerPass idles, so two refusals give two passes' worth. No box
    // is shown because the final answer was yes.
    EXPECT_EQ(controls.get("TestMixerIdles"), 2 * RewireManager::kIdlesPerPass);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(RewireManagerTest, ARefusalAtTheQuestionShowsTheBoxAndTheWaitIsBounded) {
    controls.addDevice("Drums", 2);
    RewireManager& manager = startedHost();
    controls.set("TestMixerSetCloseRefusals", 1000000);
    manager.stop();
    EXPECT_FALSE(manager.opened());
    EXPECT_EQ(controls.get("TestMixerCloses"), 1) << "closed after the bounded rounds";
    // With refusals that never run out, one box appears per round. After kMaxExitRounds rounds the
    // library is closed anyway, once.
    ASSERT_EQ(notifier.messages.size(), static_cast<std::size_t>(RewireManager::kMaxExitRounds));
    EXPECT_EQ(notifier.messages[0].title, "Gizmol ReWire Error");
    EXPECT_EQ(notifier.messages[0].text, "Gizmol can't shutdown. Please quit any connected applications.");
}

}  // namespace
}  // namespace sarnox
