// Loading, identity, reports and closing of the plug-in module, against the test plug-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DeviceManager.h"
#include "platform/Log.h"
#include "vst/GizmolVST.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

using GizmolVSTTest = VstHostTest;

// "(absent)" keeps an entry that was never written apart from an empty one.
std::string customData(const Gizmol& module, const std::string& name) {
    std::string value;
    return module.getCustomData(name, value) ? value : "(absent)";
}

TEST_F(GizmolVSTTest, GainPluginLoadsWithItsChannelsIdAndPinNames) {
    TestPluginControl plugin("gain");
    auto module = makeModule("gain", "TestGain");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(module->init());
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(module->isActive());
    EXPECT_NE(module->getEffect(), nullptr);
    // The gain plug-in has two audio pins each way and no MIDI pins.
    EXPECT_EQ(module->getChannelCounts().sampleIn, 2u);
    EXPECT_EQ(module->getChannelCounts().sampleOut, 2u);
    EXPECT_EQ(module->getChannelCounts().midiIn, 0u);
    EXPECT_EQ(module->getChannelCounts().midiOut, 0u);
    EXPECT_EQ(module->getNumParams(), 1);
    EXPECT_EQ(module->getGuiKind(), GuiKind::Generic);
    EXPECT_EQ(customData(*module, "uniqueID"), "TGan");
    // A refresh rate of 10 matches the fallback that readRefreshRate gives for values outside 1 to
    // 30.
    EXPECT_EQ(module->getRefreshRate(), 10);
    EXPECT_TRUE(notifier.messages.empty());
    // The load report names the library's full path, the module name and the parameter count.
    EXPECT_TRUE(contains(log, "VSTPlugin(" + testPluginPath("gain") + ") name(TestGain) loaded with 1 parameters\n"))
        << log;

    // A pin's label names its channel, else its short label.
    ASSERT_EQ(module->getInputChannels().size(), 2u);
    // Pin 0 uses its long label, "Gain In L"; pin 1 falls back to its short label, "I R".
    EXPECT_EQ(module->getInputChannels()[0].longName, "Gain In L");
    EXPECT_EQ(module->getInputChannels()[1].longName, "I R");
    EXPECT_EQ(module->getOutputChannels()[0].longName, "Gain Out L");
    EXPECT_EQ(module->getOutputChannels()[1].longName, "O R");

    // The plug-in was asked for the loader's id before it belonged to the
    // module, then checked, opened, started and probed in this order.
    const std::string calls = plugin.calls();
    // The entry point is called with the current id as a four-character code, with shell support
    // offered and the host version. The plug-in then goes through identify, open, the sample rate
    // and block size, turning on and the event canDo probes.
    const std::string expectedStart = "entry VSTPluginMain;main currentId=" +
                                      std::to_string(fourCharCode('T', 'G', 'a', 'n')) +
                                      " supportShell=1 version=2200;identify;open;sampleRate 44100;blockSize 256;"
                                      "mains 1;canDo sendVstEvents;canDo sendVstMidiEvent;";
    // Only the start of the record is compared, because the probes checked next follow it.
    EXPECT_EQ(calls.substr(0, expectedStart.size()), expectedStart) << calls;
    // Three channel-layout canDo probes come first, then one properties query per pin. The indices
    // 0 and 1 match the two pins each way.
    EXPECT_TRUE(contains(calls, "canDo 4in8out;canDo 8in4out;canDo 8in8out;inputProperties 0;inputProperties 1;"
                                "outputProperties 0;outputProperties 1;"))
        << calls;

    // Closing clears the effect's user field before effClose and unloads.
    plugin.reset();
    // Destroying the module is what closes the plug-in; the reset before it leaves only the
    // closing call in the record.
    module.reset();
    EXPECT_EQ(plugin.calls(), "close needIdle=0;");
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(GizmolVSTTest, ActiveModuleListensToTheClockAndClosingTakesItOffAndUnloads) {
    // The count is taken relative to its starting value, because other modules may already be
    // listening.
    const std::size_t listenersBefore = DeviceManager::instance().listenerCount();
    auto module = makeModule("gain", "TestGain");
    ASSERT_TRUE(module->init());
    EXPECT_EQ(DeviceManager::instance().listenerCount(), listenersBefore + 1);
    EXPECT_TRUE(libraryLoaded(testPluginPath("gain")));
    module.reset();
    EXPECT_EQ(DeviceManager::instance().listenerCount(), listenersBefore);
    EXPECT_FALSE(libraryLoaded(testPluginPath("gain")));

    // A module that never became active never joined the clock.
    auto inactive = makeModule("bad-magic", "BadMagic");
    // bad-magic makes init answer true while the module stays inactive, so it never joins the
    // clock.
    ASSERT_TRUE(inactive->init());
    EXPECT_EQ(DeviceManager::instance().listenerCount(), listenersBefore);
}

// One expected outcome per test library: init's answer, activity, the four channel counts, the GUI
// kind and the uniqueID entry. It also holds an optional log line and an optional error box, where
// an empty title means no box must appear.
struct LoadCase {
    const char* library;
    bool initResult;
    bool active;
    std::uint32_t inputs, outputs, midiIn, midiOut;
    GuiKind guiKind;
    const char* uniqueId;
    const char* logLine;     // a log line expected, or ""
    const char* boxTitle;    // a box expected, or ""
    const char* boxText;
};

// One row per outcome of loading.
const LoadCase loadCases[] = {
    {"missing", false, false, 0, 0, 0, 0, GuiKind::None, "(absent)", "", "Gizmol Error",
     "Plugin found in VST cache but not on disk!\nPlease rescan your plugins and retry!"},
    {"text-file", false, false, 0, 0, 0, 0, GuiKind::Generic, "(absent)",
     "What kind of a crap file is that? I said a VST plugin!", "VST cache out of date!",
     "Please rescan your plugins and retry!"},
    {"no-entry", false, false, 0, 0, 0, 0, GuiKind::Generic, "(absent)", "It's a dll but it's not a VST plugin", "",
     ""},
    {"null-effect", false, false, 0, 0, 0, 0, GuiKind::Generic, "(absent)", "It's a dll but it's not a VST plugin",
     "", ""},
    {"bad-magic", true, false, 0, 0, 0, 0, GuiKind::Generic, "TGan", "", "", ""},
    {"identify-bad", true, false, 0, 0, 0, 0, GuiKind::Generic, "TGan", "", "", ""},
    {"identify-zero", true, true, 2, 2, 0, 0, GuiKind::Generic, "TGan", "", "", ""},
    {"main-only", true, true, 2, 2, 0, 0, GuiKind::Generic, "TGan", "", "", ""},
    {"vstpluginmain-only", true, true, 2, 2, 0, 0, GuiKind::Generic, "TGan", "", "", ""},
    {"synth", true, true, 0, 2, 1, 0, GuiKind::Generic, "TGan", "", "", ""},
    {"midiout", true, true, 2, 2, 0, 1, GuiKind::Generic, "TGan", "", "", ""},
    {"editor", true, true, 2, 2, 0, 0, GuiKind::Own, "TGan", "", "", ""},
    {"uniqueid-zero", true, true, 2, 2, 0, 0, GuiKind::None, "____", "", "", ""},
    {"unprintable-id", true, true, 2, 2, 0, 0, GuiKind::Generic, "A_B_", "", "", ""},
    {"huge-counts", true, true, 2, 256, 0, 0, GuiKind::Generic, "TGan",
     "VST: HugeCounts doesnt initialize variables and expect it to works?!", "", ""},
    {"negative-counts", false, false, 0, 0, 0, 0, GuiKind::Generic, "TGan",
     "VST: NegativeCounts reports a negative channel or parameter count", "", ""},
};

// All rows run in turn against one shared notifier, which is cleared at the start of each row.
TEST_F(GizmolVSTTest, EachLoadOutcomeGivesItsStateReportAndBox) {
    for (const LoadCase& c : loadCases) {
        SCOPED_TRACE(c.library);
        notifier.messages.clear();
        const std::string name = c.library;
        // The name prefix is chosen so that the log lines in the table, which quote "HugeCounts"
        // and "NegativeCounts", match.
        const std::string prefix = name == "huge-counts" ? "HugeCounts" : name == "negative-counts" ? "NegativeCounts"
                                                                                                    : "Test";
        auto module = makeModule(name, prefix);
        testing::internal::CaptureStdout();
        const bool result = module->init();
        const std::string log = testing::internal::GetCapturedStdout();

        EXPECT_EQ(result, c.initResult);
        EXPECT_EQ(module->isActive(), c.active);
        EXPECT_EQ(module->getChannelCounts().sampleIn, c.inputs);
        EXPECT_EQ(module->getChannelCounts().sampleOut, c.outputs);
        EXPECT_EQ(module->getChannelCounts().midiIn, c.midiIn);
        EXPECT_EQ(module->getChannelCounts().midiOut, c.midiOut);
        // The input channels hold the audio inputs plus the MIDI inputs; the synth row gives 0 + 1
        // = 1.
        EXPECT_EQ(module->getInputChannels().size(), c.inputs + c.midiIn);
        EXPECT_EQ(module->getGuiKind(), c.guiKind);
        EXPECT_EQ(customData(*module, "uniqueID"), c.uniqueId);
        // An empty log line in the table means no log check is made for that row.
        if (*c.logLine) EXPECT_TRUE(contains(log, std::string(c.logLine) + "\n")) << log;
        if (*c.boxTitle) {
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_EQ(notifier.messages[0].kind, MessageKind::Error);
            EXPECT_EQ(notifier.messages[0].title, c.boxTitle);
            EXPECT_EQ(notifier.messages[0].text, c.boxText);
        } else {
            EXPECT_TRUE(notifier.messages.empty());
        }
        // Only an active module keeps its library, and only it has an effect.
        EXPECT_EQ(module->getEffect() != nullptr, c.active);
        EXPECT_EQ(libraryLoaded(testPluginPath(name)), c.active);
        module.reset();
        // Destroying the module leaves the library unloaded in every row, including those where
        // loading failed.
        EXPECT_FALSE(libraryLoaded(testPluginPath(name)));
        // Closing may not add a box beyond the one loading may have raised.
        EXPECT_TRUE(notifier.messages.size() <= 1u);
    }
}

TEST_F(GizmolVSTTest, HugeCountsAreCappedAndReportedOnTheStatusBar) {
    auto module = makeModule("huge-counts", "HugeCounts");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(module->init());
    testing::internal::GetCapturedStdout();
    // Parameters and outputs are both limited: the table's 256 outputs equal kMaxChannels, and no
    // parameters are kept.
    EXPECT_EQ(module->getNumParams(), 0);
    EXPECT_EQ(module->getChannelCounts().sampleOut, static_cast<std::uint32_t>(GizmolVST::kMaxChannels));
    // The report reaches the status bar exactly once.
    EXPECT_EQ(statusTexts, std::vector<std::string>{"VST: HugeCounts doesnt initialize variables and expect it to works?!"});
}

TEST_F(GizmolVSTTest, CapabilitiesFollowTheTimeInfoCanDos) {
    auto module = makeModule("timeinfo", "TimeInfo");
    ASSERT_TRUE(module->init());
    EXPECT_TRUE(module->hasCapability(GizmolCapability::TempoSource));
    EXPECT_TRUE(module->hasCapability(GizmolCapability::FollowsTempo));
    EXPECT_TRUE(module->canDo(PluginCanDo::SendVstTimeInfo));

    auto gain = makeModule("gain", "Gain");
    ASSERT_TRUE(gain->init());
    EXPECT_FALSE(gain->hasCapability(GizmolCapability::TempoSource));
    EXPECT_FALSE(gain->hasCapability(GizmolCapability::FollowsTempo));

    // A name beginning with "Reaktor" takes time information whatever it answers.
    auto reaktor = makeModule("gain", "Reaktor 6");
    ASSERT_TRUE(reaktor->init());
    EXPECT_TRUE(reaktor->hasCapability(GizmolCapability::FollowsTempo));
    EXPECT_TRUE(reaktor->canDo(PluginCanDo::ReceiveVstTimeInfo));
}

// A crasher fails in one call while loading: the failure is reported, the
// module stays inactive and init answers false; the program goes on.
TEST_F(GizmolVSTTest, CrashWhileLoadingIsReportedAndLeavesTheModuleInactive) {
    // Three failure kinds times seven call points give 21 loads. Each fails in exactly the call
    // named.
    for (const char* library : {"crash-fault", "crash-divide", "crash-throw"}) {
        for (const char* call : {"main", "identify", "open", "sampleRate", "mains", "canDo", "properties"}) {
            SCOPED_TRACE(std::string(library) + " in " + call);
            TestPluginControl plugin(library);
            plugin.crashIn(call);
            notifier.messages.clear();
            auto module = makeModule(library, "Crasher");
            testing::internal::CaptureStdout();
            EXPECT_FALSE(module->init());
            const std::string log = testing::internal::GetCapturedStdout();
            EXPECT_FALSE(module->isActive());
            EXPECT_EQ(module->getEffect(), nullptr);
            // The record shows the plug-in reached the call that was set up to fail.
            EXPECT_TRUE(contains(plugin.calls(), std::string("crash ") + call)) << plugin.calls();
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_EQ(notifier.messages[0].title, "VST Plugin Error");
            EXPECT_EQ(notifier.messages[0].text,
                      "Plugin:Crasher by Sarnox Tests crashed while loading! (but Gizmol survived, dont worry!)");
            EXPECT_TRUE(contains(log, "VST: Crasher failed while loading: ")) << log;
            // No call reaches the plug-in after its failure, not even effClose.
            const std::string callsBefore = plugin.calls();
            module.reset();
            EXPECT_EQ(plugin.calls(), callsBefore);
            // Destroying the failed module raises no second box.
            EXPECT_EQ(notifier.messages.size(), 1u);
        }
    }
}

TEST_F(GizmolVSTTest, CrashWhileClosingIsReportedAndTheProgramGoesOn) {
    for (const char* library : {"crash-fault", "crash-divide", "crash-throw"}) {
        SCOPED_TRACE(library);
        TestPluginControl plugin(library);
        plugin.crashIn("close");
        notifier.messages.clear();
        auto module = makeModule(library, "Crasher");
        // The failure is set only for closing, so loading succeeds and the module is active.
        ASSERT_TRUE(module->init());
        EXPECT_TRUE(module->isActive());
        testing::internal::CaptureStdout();
        module.reset();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(contains(plugin.calls(), "crash close")) << plugin.calls();
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(notifier.messages[0].title, "VST Plugin Error");
        EXPECT_EQ(notifier.messages[0].text,
                  "Plugin:Crasher by Sarnox Tests crashed while closing! (but Gizmol survived, dont worry!)");
    }
}

// Unloading runs the library's destructors; a fault there leaves the loader in
// a state only this process sees, so the check runs in a fresh child (where
// no earlier test holds the library).
TEST_F(GizmolVSTTest, CrashWhileUnloadingIsReported) {
    // The old style is saved and restored afterwards, so the death tests that follow keep their
    // own style.
    const std::string previousStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only when init succeeded and exactly one box mentioning a crash while
    // closing was raised. std::_Exit skips static destructors and atexit handlers, so nothing
    // after this point can change the result.
    EXPECT_EXIT(
        {
            TestPluginControl* plugin = new TestPluginControl("crash-fault");
            plugin->crashIn("unload");
            auto module = makeModule("crash-fault", "Crasher");
            bool loaded = module->init();
            // Let go of the test's own handle so that the module's close unloads.
            delete plugin;
            module.reset();
            const bool reported = notifier.messages.size() == 1 &&
                                  notifier.messages[0].text.find("crashed while closing!") != std::string::npos;
            std::_Exit(loaded && reported ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, previousStyle);
}

TEST_F(GizmolVSTTest, ShellLibraryWithoutSavedIdLoadsItsFirstMember) {
    TestPluginControl plugin("shell");
    // The third argument gives the saved id "Shel"; the shell answers with its member's own name
    // and id instead.
    auto module = makeModule("shell", "WaveShell-Test", "Shel");
    ASSERT_TRUE(module->init());
    EXPECT_TRUE(module->isShellMember());
    // Asked while loading: no shell support offered, no id.
    EXPECT_TRUE(contains(plugin.calls(), "main currentId=0 supportShell=0 version=2200;")) << plugin.calls();
    // The member's name replaces both the name prefix and the name, and its id becomes the
    // uniqueID entry and the current id.
    EXPECT_EQ(module->getNamePrefix(), "Shell Alpha");
    EXPECT_EQ(module->getName(), "Shell Alpha");
    EXPECT_EQ(customData(*module, "uniqueID"), "ShA1");
    EXPECT_EQ(module->currentId(), fourCharCode('S', 'h', 'A', '1'));
}

TEST_F(GizmolVSTTest, ShellMemberIsChosenByItsSavedId) {
    TestPluginControl plugin("shell");
    auto module = makeModule("shell", "WaveShell-Test", "Shel");
    // A saved four-character id selects the matching member, "Shell Beta", instead of the first
    // one.
    module->setCustomData("uniqueID", "ShB2");
    ASSERT_TRUE(module->init());
    EXPECT_TRUE(module->isShellMember());
    // With a saved id, the entry point gets that id and is offered shell support.
    EXPECT_TRUE(contains(plugin.calls(), "main currentId=" + std::to_string(fourCharCode('S', 'h', 'B', '2')) +
                                             " supportShell=1 version=2200;"))
        << plugin.calls();
    EXPECT_EQ(module->getNamePrefix(), "Shell Beta");
    EXPECT_EQ(customData(*module, "uniqueID"), "ShB2");
    // The shell answers are left as the loader set them.
    EXPECT_EQ(shellSupported(), 1);
    EXPECT_EQ(shellPluginId(), fourCharCode('S', 'h', 'B', '2'));
}

TEST_F(GizmolVSTTest, CurrentIdTakesTheSavedIdOnlyWithFourCharacters) {
    struct Case {
        const char* saved;
        std::int32_t expected;
    };
    // This is the fallback: the id passed to the constructor as four characters.
    const std::int32_t typeId = fourCharCode('T', 'y', 'p', 'e');
    // Only the exactly four-character "abcd" replaces the fallback. A missing value, three
    // characters, five characters or an empty string all keep "Type".
    for (const Case& c : {Case{nullptr, typeId}, Case{"abcd", fourCharCode('a', 'b', 'c', 'd')}, Case{"abc", typeId},
                          Case{"abcde", typeId}, Case{"", typeId}}) {
        SCOPED_TRACE(c.saved ? c.saved : "(none)");
        GizmolVST module("Type", "Test", "", "/nonexistent");
        if (c.saved) module.setCustomData("uniqueID", c.saved);
        EXPECT_EQ(module.currentId(), c.expected);
    }
}

TEST_F(GizmolVSTTest, IdTextReplacesUnprintableBytes) {
    // Each byte of the code becomes one character, and any byte outside printable ASCII becomes
    // '_'. That is why 0 gives "____", and why 0x80 and 0x7F are replaced while space and '~' are
    // kept.
    EXPECT_EQ(GizmolVST::idText(fourCharCode('T', 'G', 'a', 'n')), "TGan");
    EXPECT_EQ(GizmolVST::idText(0), "____");
    EXPECT_EQ(GizmolVST::idText(fourCharCode('\x80', ' ', '~', '\x7f')), "_ ~_");
}

TEST_F(GizmolVSTTest, EachTextIsReportedOncePerModule) {
    // Two modules show that the once-only record belongs to each module, not to the program.
    GizmolVST first("TGan", "First", "", "/nonexistent");
    GizmolVST second("TGan", "Second", "", "/nonexistent");
    testing::internal::CaptureStdout();
    // The repeat of the same text by the same module is logged only once.
    first.logMessage(true, "misbehaves");
    first.logMessage(true, "misbehaves");
    // A different text is logged even from the same module. False keeps it off the status bar,
    // while true sends it to both outputs.
    first.logMessage(false, "misbehaves differently");
    second.logMessage(true, "misbehaves");
    const std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStdout());
    EXPECT_EQ(lines, (std::vector<std::string>{"VST: First misbehaves", "VST: First misbehaves differently",
                                               "VST: Second misbehaves"}));
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"VST: First misbehaves", "VST: Second misbehaves"}));
}

TEST_F(GizmolVSTTest, RefreshRateOutsideOneToThirtyFallsBackToTen) {
    struct Case {
        long stored;
        int rate;
        bool logged;
    };
    // The bounds are inclusive: 1 and 30 are kept as they are, while 0, 31 and -5 each fall back
    // to 10 and are logged.
    for (const Case& c : {Case{0, 10, true}, Case{31, 10, true}, Case{-5, 10, true}, Case{1, 1, false},
                          Case{30, 30, false}, Case{10, 10, false}}) {
        SCOPED_TRACE(c.stored);
        // The value is written to the /VST/Refresh configuration key that readRefreshRate reads.
        AppConfig::instance().writeLong("/VST/Refresh", c.stored);
        testing::internal::CaptureStdout();
        EXPECT_EQ(GizmolVST::readRefreshRate(), c.rate);
        const std::string log = testing::internal::GetCapturedStdout();
        // An in-range value writes nothing to the log.
        EXPECT_EQ(log, c.logged ? "VST Refresh key was out of bounds which are [1;30] defaulting to10\n" : "");
    }
}

}  // namespace
}  // namespace sarnox::test
