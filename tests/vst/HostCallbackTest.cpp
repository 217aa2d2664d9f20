// The host callback: its answers with and without a module, canDo, the trace and the idle request.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/GuiIdleGenerator.h"
#include "engine/GuiIdleListener.h"
#include "vst/HostCallback.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

using HostCallbackTest = VstHostTest;

// Thin wrapper over hostCallback with the zero defaults a plug-in passes for an opcode that needs
// no arguments, so the tables below only have to give the effect and the opcode.
std::intptr_t ask(AEffect* effect, std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                  void* ptr = nullptr, float opt = 0.0f) {
    return hostCallback(effect, opcode, index, value, ptr, opt);
}

// Fixed answers, the same with or without a module.
TEST_F(HostCallbackTest, FixedAnswersWithoutAModule) {
    struct Case {
        std::int32_t opcode;
        std::intptr_t answer;
    };
    // Opcodes whose answer does not depend on a module. Examples are version 2200, sample rate
    // 44100, block size 256 with both latencies also 256, and 1200000 for tempoAt.
    const Case cases[] = {
        {audioMasterAutomate, 0}, {audioMasterVersion, 2200}, {audioMasterIdle, 1}, {audioMasterPinConnected, 0},
        {audioMasterWantMidi, 1}, {audioMasterGetTime, 0}, {audioMasterProcessEvents, 0}, {audioMasterSetTime, 0},
        {audioMasterTempoAt, 1200000}, {audioMasterGetNumAutomatableParameters, 0},
        {audioMasterGetParameterQuantization, 1}, {audioMasterIOChanged, 0}, {audioMasterNeedIdle, 0},
        {audioMasterSizeWindow, 0}, {audioMasterGetSampleRate, 44100}, {audioMasterGetBlockSize, 256},
        {audioMasterGetInputLatency, 256}, {audioMasterGetOutputLatency, 256}, {audioMasterGetPreviousPlug, 0},
        {audioMasterGetNextPlug, 0}, {audioMasterWillReplaceOrAccumulate, 1}, {audioMasterGetCurrentProcessLevel, 2},
        {audioMasterGetAutomationState, 1}, {audioMasterOfflineStart, 0}, {audioMasterSetOutputSampleRate, 0},
        {audioMasterGetSpeakerArrangement, 0}, {audioMasterGetVendorVersion, 1}, {audioMasterVendorSpecific, 0},
        {audioMasterSetIcon, 0}, {audioMasterGetLanguage, 1}, {audioMasterOpenWindow, 0}, {audioMasterCloseWindow, 0},
        {audioMasterGetDirectory, 0}, {audioMasterUpdateDisplay, 0}, {audioMasterBeginEdit, 0},
        {audioMasterEndEdit, 0}, {audioMasterOpenFileSelector, 0}, {audioMasterCloseFileSelector, 0},
        {audioMasterEditFile, 0}, {audioMasterGetChunkFile, 0}};
    // A zero-initialised effect has a null user pointer, so it is an effect with no module behind
    // it.
    AEffect unattached{};
    // The whole table runs twice, first with a null effect and then with the unattached one, and
    // both must give identical answers.
    for (AEffect* effect : {static_cast<AEffect*>(nullptr), &unattached}) {
        for (const Case& c : cases) {
            // Puts the opcode's name into any failure message, so a mismatch points straight at
            // its table row.
            SCOPED_TRACE(hostOpcodeName(c.opcode));
            EXPECT_EQ(ask(effect, c.opcode), c.answer);
        }
    }
}

// These lie outside the named opcodes: -1 is below the range, 5 is a blank gap inside it, 49 and
// 50 are just past audioMasterGetChunkFile at 48, and 1000 is far out.
TEST_F(HostCallbackTest, UnknownOpcodesAreLoggedAndAnsweredZero) {
    for (std::int32_t opcode : {-1, 5, 49, 50, 1000}) {
        SCOPED_TRACE(opcode);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ask(nullptr, opcode), 0);
        // The unknown line is printed even though the trace is off, and it has no space after the
        // colon.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "VST Opcode unknown:" + std::to_string(opcode) + "\n");
    }
    // Known opcodes write nothing while the trace is off.
    testing::internal::CaptureStdout();
    ask(nullptr, audioMasterVersion);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(HostCallbackTest, CurrentIdAndShellSupportComeFromTheShellValuesWithoutAModule) {
    // With no module, audioMasterCurrentId answers the id set here and the supportShell canDo
    // follows the first value. In CanDoAnswersOnlyExactTexts a zero id still gives supportShell 1.
    setShellGlobals(1, fourCharCode('A', 'b', 'c', 'd'));
    EXPECT_EQ(ask(nullptr, audioMasterCurrentId), fourCharCode('A', 'b', 'c', 'd'));
    EXPECT_EQ(hostCanDo("supportShell"), 1);
    // After the reset, both the current id and the supportShell canDo answer 0.
    resetShellGlobals();
    EXPECT_EQ(ask(nullptr, audioMasterCurrentId), 0);
    EXPECT_EQ(hostCanDo("supportShell"), 0);
}

TEST_F(HostCallbackTest, CanDoAnswersOnlyExactTexts) {
    setShellGlobals(1, 0);
    struct Case {
        const char* text;
        std::intptr_t answer;
    };
    // Matching is exact and case-sensitive. A trailing space, a capital S, a missing last letter
    // and the empty text each give 0, and editFile is refused even though audioMasterEditFile is
    // an answered opcode.
    const Case cases[] = {{"sendVstEvents", 1}, {"sendVstMidiEvent", 1}, {"sendVstTimeInfo", 1},
                          {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", 1},
                          {"reportConnectionChanges", 0}, {"acceptIOChanges", 0}, {"sizeWindow", 1},
                          {"asyncProcessing", 0}, {"offline", 0}, {"supplyIdle", 1}, {"supportShell", 1},
                          {"openFileSelector", 1}, {"sizeWindow ", 0}, {"SizeWindow", 0}, {"sizeWindo", 0},
                          {"", 0}, {"editFile", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ask(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>(c.text)), c.answer);
    }
    // A null text pointer is answered 0.
    EXPECT_EQ(ask(nullptr, audioMasterCanDo, 0, 0, nullptr), 0);
}

TEST_F(HostCallbackTest, HostTextsAreCopiedWithTheirTerminatorAndNullBuffersRefused) {
    char buffer[64];
    // Filling the buffer with 'x' makes EXPECT_STREQ pass only if the callback wrote the
    // terminating zero itself; without it the string would run on into the x's.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ask(nullptr, audioMasterGetProductString, 0, 0, buffer), 1);
    EXPECT_STREQ(buffer, "Gizmol");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ask(nullptr, audioMasterGetVendorString, 0, 0, buffer), 1);
    EXPECT_STREQ(buffer, kHostVendorString);
    // Null buffers are refused with 0 for both strings.
    EXPECT_EQ(ask(nullptr, audioMasterGetProductString, 0, 0, nullptr), 0);
    EXPECT_EQ(ask(nullptr, audioMasterGetVendorString, 0, 0, nullptr), 0);
}

// hostOpcodeName gives a name for 0 through 48 and a blank for gaps such as 5 and for anything
// outside. The trace prints this name between asterisks.
TEST_F(HostCallbackTest, OpcodeNamesCoverZeroToFortyNine) {
    EXPECT_STREQ(hostOpcodeName(0), "audioMasterAutomate");
    EXPECT_STREQ(hostOpcodeName(5), "");
    EXPECT_STREQ(hostOpcodeName(37), "audioMasterCanDo");
    EXPECT_STREQ(hostOpcodeName(48), "audioMasterGetChunkFile");
    EXPECT_STREQ(hostOpcodeName(49), "");
    EXPECT_STREQ(hostOpcodeName(50), "");
    EXPECT_STREQ(hostOpcodeName(-1), "");
}

TEST_F(HostCallbackTest, AModuleAnswersThroughItsEffect) {
    TestPluginControl plugin("gain");
    auto module = makeModule("gain", "TestGain");
    ASSERT_TRUE(module->init());

    // Once attached, the current id is the module's own four-character id. tempoAt still answers
    // 1200000 at sample position 17, and pin 1 reports 0.
    EXPECT_EQ(plugin.askHost(audioMasterCurrentId), fourCharCode('T', 'G', 'a', 'n'));
    EXPECT_EQ(plugin.askHost(audioMasterTempoAt, 0, 17), 1200000);
    EXPECT_EQ(plugin.askHost(audioMasterPinConnected, 1, 1), 0);

    EXPECT_FALSE(module->wantsIdle());
    // audioMasterNeedIdle sets a flag on the module that wantsIdle then reports.
    EXPECT_EQ(plugin.askHost(audioMasterNeedIdle), 1);
    EXPECT_TRUE(module->wantsIdle());

    EXPECT_EQ(plugin.askHost(audioMasterUpdateDisplay), 1);
    // The display update is one-shot: takeDisplayUpdate returns true once and clears the flag.
    EXPECT_TRUE(module->takeDisplayUpdate());
    EXPECT_FALSE(module->takeDisplayUpdate());

    EXPECT_EQ(plugin.askHost(audioMasterSizeWindow, 300, 200), 1);

    // The gain plug-in never said it sends time information: refused.
    VstTimeInfo pluginTime{};
    pluginTime.tempo = 99.0;
    // The record is refused with 0 and nothing is stored, so getPluginTimeInfo has no copy to hand
    // back.
    EXPECT_EQ(plugin.askHost(audioMasterSetTime, 0, 0, &pluginTime), 0);
    VstTimeInfo copy{};
    EXPECT_FALSE(module->getPluginTimeInfo(copy));
}

TEST_F(HostCallbackTest, TimeRequestWithoutTheCanDoIsReportedOnceAndMakesTheModuleFollowTempo) {
    TestPluginControl plugin("gain");
    auto module = makeModule("gain", "TestGain");
    ASSERT_TRUE(module->init());
    ASSERT_FALSE(module->hasCapability(GizmolCapability::FollowsTempo));
    // Cleared first, so the check at the end proves that this request raised the flag.
    patchbayRedrawRequested.store(false);

    testing::internal::CaptureStdout();
    // The request is made twice. It is reported once, yet the same nonzero answer comes back both
    // times.
    const std::intptr_t first = plugin.askHost(audioMasterGetTime);
    const std::intptr_t second = plugin.askHost(audioMasterGetTime);
    const std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStdout());

    EXPECT_NE(first, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(lines, std::vector<std::string>{"VST: TestGain wants vstTimeInfo, but no cando(ReceiveVstTimeInfo)"});
    EXPECT_EQ(statusTexts,
              std::vector<std::string>{"VST: TestGain wants vstTimeInfo, but no cando(ReceiveVstTimeInfo)"});
    // The module is treated as if the plug-in had declared ReceiveVstTimeInfo, gains FollowsTempo
    // and requests a patchbay redraw.
    EXPECT_TRUE(module->canDo(PluginCanDo::ReceiveVstTimeInfo));
    EXPECT_TRUE(module->hasCapability(GizmolCapability::FollowsTempo));
    EXPECT_TRUE(patchbayRedrawRequested.load());
}

TEST_F(HostCallbackTest, TimeRequestFromAnotherThreadFollowsTempoAtTheNextGuiIdle) {
    TestPluginControl plugin("gain");
    auto module = makeModule("gain", "TestGain");
    ASSERT_TRUE(module->init());
    testing::internal::CaptureStdout();
    // From a thread other than the GUI thread, the capability change and the status text wait for
    // the GUI thread's next idle broadcast.
    std::thread([&] { plugin.askHost(audioMasterGetTime); }).join();
    // The captured output is discarded; only the deferred effects are checked here.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(module->hasCapability(GizmolCapability::FollowsTempo));
    EXPECT_TRUE(statusTexts.empty());

    GuiIdleGenerator::instance().idle();
    EXPECT_TRUE(module->hasCapability(GizmolCapability::FollowsTempo));
    EXPECT_EQ(statusTexts,
              std::vector<std::string>{"VST: TestGain wants vstTimeInfo, but no cando(ReceiveVstTimeInfo)"});
}

TEST_F(HostCallbackTest, TraceWritesOneLinePerCallBeforeAndAfterAModuleIsAttached) {
    StaticDSP::vstTrace = true;
    testing::internal::CaptureStdout();
    // Before any module exists the prefix is HOSTNOTREADY. Each line holds the opcode number, its
    // name in asterisks, then index, value and opt. Opcode 5 has a blank name and is followed by
    // its unknown line.
    ask(nullptr, audioMasterVersion, 2, 3, nullptr, 0.5f);
    ask(nullptr, 5);
    std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStdout());
    EXPECT_EQ(lines, (std::vector<std::string>{"HOSTNOTREADY opcode:1 *audioMasterVersion*  index:2 value:3 opt:0.5",
                                               "HOSTNOTREADY opcode:5 **  index:0 value:0 opt:0",
                                               "VST Opcode unknown:5"}));

    TestPluginControl plugin("gain");
    auto module = makeModule("gain", "TestGain");
    testing::internal::CaptureStdout();
    // init runs inside the capture, so the calls the plug-in makes while loading are traced too.
    ASSERT_TRUE(module->init());
    plugin.askHost(audioMasterTempoAt, 0, 64, nullptr, 0.0f);
    lines = linesOf(testing::internal::GetCapturedStdout());
    // While the entry point runs the effect has no module yet.
    EXPECT_EQ(lines.at(0), "HOSTNOTREADY opcode:2 *audioMasterCurrentId*  index:0 value:0 opt:0");
    // Once attached, the prefix is the module's name in asterisks.
    EXPECT_EQ(lines.back(), "*TestGain* opcode:10 *audioMasterTempoAt*  index:0 value:64 opt:0");
}

// Counts broadcasts and makes a nested audioMasterIdle request. calls stays at 1 after a single
// request only if that nested call did not re-enter onGuiIdle.
class CountingIdleListener : public GuiIdleListener {
public:
    void onGuiIdle() override {
        ++calls;
        // A plug-in asking for idle from inside its idle time does not recurse.
        hostCallback(nullptr, audioMasterIdle, 0, 0, nullptr, 0.0f);
    }
    int calls = 0;
};

TEST_F(HostCallbackTest, IdleRequestBroadcastsOnlyOnTheGuiThread) {
    CountingIdleListener listener;
    GuiIdleGenerator::instance().addListener(&listener);
    EXPECT_EQ(ask(nullptr, audioMasterIdle), 1);
    EXPECT_EQ(listener.calls, 1);

    std::intptr_t answer = 0;
    // From a worker thread the request still answers 1 but runs no broadcast, so calls stays at 1.
    std::thread([&] { answer = ask(nullptr, audioMasterIdle); }).join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(listener.calls, 1);
    // The generator is a process-wide instance while the listener lives on the stack, so it must
    // be removed before the test returns.
    GuiIdleGenerator::instance().removeListener(&listener);
}

}  // namespace
}  // namespace sarnox::test
