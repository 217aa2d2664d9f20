// The plug-in module in blocks: audio, MIDI both ways, time information, tempo source, start and stop, failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "engine/ProcessingLog.h"
#include "engine/SyncSource.h"
#include "engine/SyncSourceManager.h"
#include "platform/FaultGuard.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/ProcessingLogText.h"
#include "support/RealtimeCheck.h"
#include "support/TestGraph.h"
#include "vst/GizmolVST.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

using GizmolVSTProcessingTest = VstHostTest;

// Search resumes one character after each match, so overlapping matches are counted: "aa" occurs
// twice in "aaa". An empty part matches at every position, giving the text length plus one.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Builds an event as a plug-in would send it. byteSize 24 is the size the host accepts, and the
// tests lower it on purpose to get a refused event. Value-initialising the struct leaves every
// other field at zero.
VstMidiEvent pluginEvent(int delta, unsigned char status, unsigned char data1, unsigned char data2, int detune = 0) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = 24;
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    e.detune = static_cast<char>(detune);
    return e;
}

// A tempo source whose block the test fills.
class TestSource : public SyncSource {
public:
    // Only the owner id is overridden: the tests fill getOwnSyncInfo() themselves and call tick()
    // under the block lock.
    const std::string& getOwnerId() const override { return id_; }

private:
    std::string id_ = "test-source";
};

// The probe feeds 0.5 on both inputs and the plug-in's gain is 0.25, so every sample of output 1
// must be 0.125 in each of the 3 blocks. The RealtimeWatch requires these blocks to run with no
// allocations and no locks.
TEST_F(GizmolVSTProcessingTest, GainPluginScalesAudioInAProcessedGraphWithoutAllocating) {
    TestPluginControl plugin("gain");
    TestGraph graph(256);
    auto& source = graph.add<ProbeGizmol>(sampleCounts(0, 2), 0.5f);
    auto& module = static_cast<GizmolVST&>(graph.adopt(makeModule("gain", "TestGain")));
    graph.link(source, 0, module, 0);
    graph.link(source, 1, module, 1);
    module.setParameterFloat(0, 0.25f);
    module.notifyParameterChanged(0);
    // Prepared before the first block, as every test here does on the thread that runs the
    // plug-in's process call.
    FaultGuard::prepareThread();

    RealtimeWatch watch;
    for (int block = 0; block < 3; ++block) {
        float* out = graph.runBlock(module, 1);
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < 256; ++i) ASSERT_FLOAT_EQ(out[i], 0.125f) << i;
    }
    EXPECT_TRUE(watch.clean()) << watch.allocations() << " allocations, " << watch.lockCalls() << " locks";
}

// A module with no outputs is not pulled, so the clock tick drives it. Ticks 0, 0 and 256 contain
// two distinct ticks, so there are exactly two 256-sample process calls.
TEST_F(GizmolVSTProcessingTest, PluginWithoutOutputsIsProcessedOnceInEachClockTick) {
    TestPluginControl plugin("no-outputs");
    auto module = makeModule("no-outputs", "NoOutputs");
    ASSERT_TRUE(module->init());
    plugin.reset();
    {
        BlockLockGuard block;
        module->tick(0);
        module->tick(0);
        module->tick(256);
    }
    EXPECT_EQ(occurrences(plugin.calls(), "process 256 inputs=valid;"), 2u) << plugin.calls();

    // A module with outputs waits for its pull.
    TestPluginControl synthPlugin("synth");
    auto synth = makeModule("synth", "Synth");
    ASSERT_TRUE(synth->init());
    synthPlugin.reset();
    {
        BlockLockGuard block;
        synth->tick(0);
    }
    EXPECT_FALSE(contains(synthPlugin.calls(), "process")) << synthPlugin.calls();
}

// Each engine event becomes one VST MIDI event of size 24 with its offset as deltaFrames. Detune
// 12.6 rounds to 13 and -0.4 rounds to 0. The note off on channel 2 becomes status 0x82 with
// velocity 0x40.
TEST_F(GizmolVSTProcessingTest, EventsReachThePluginWithTheirFieldsAndDetuneRounded) {
    for (const char* library : {"synth", "bare-synth"}) {
        SCOPED_TRACE(library);
        TestPluginControl plugin(library);
        auto module = makeModule(library, "Synth");
        ASSERT_TRUE(module->init());
        EXPECT_EQ(module->getChannelCounts().midiIn, 1u);
        plugin.reset();
        std::vector<MidiEventList> inputs(1), outputs;
        inputs[0] = {noteOn(60, 100, 5, 0, 12.6f), noteOff(60, 9, 2, -0.4f)};
        module->processMidi(inputs, outputs);
        EXPECT_EQ(plugin.calls(),
                  "events 2;event type=1 size=24 delta=5 data=90 3c 64 00 detune=13;"
                  "event type=1 size=24 delta=9 data=82 3c 40 00 detune=0;");
        // A synth without inputs still gets a valid input array.
        plugin.reset();
        {
            BlockLockGuard block;
            // The synth has no audio inputs, yet the plug-in must still be handed a non-null input
            // array.
            module->processSamples(module->getSampleInputs(), module->getSampleOutputs(), 256);
        }
        EXPECT_TRUE(contains(plugin.calls(), "process 256 inputs=valid;")) << plugin.calls();
    }
}

// Up to 554 events per block reach the plug-in, the first 554 in order. Event 553 has note and
// offset 553 % 128 = 41 and 553 % 256 = 41, which is hex 29 and delta 41.
TEST_F(GizmolVSTProcessingTest, AtMost554EventsGoToThePluginAndTheOverflowIsReportedOnce) {
    TestPluginControl plugin("synth");
    auto module = makeModule("synth", "Synth");
    ASSERT_TRUE(module->init());
    std::vector<MidiEventList> inputs(1), outputs;
    for (int count : {554, 555, 600}) {
        SCOPED_TRACE(count);
        inputs[0].clear();
        for (int i = 0; i < count; ++i) inputs[0].push_back(noteOn(i % 128, 100, static_cast<std::uint32_t>(i % 256)));
        plugin.reset();
        testing::internal::CaptureStdout();
        module->processMidi(inputs, outputs);
        const std::string log = testing::internal::GetCapturedStdout();
        // The first 554 in order: the last one sent is event 553.
        EXPECT_TRUE(contains(plugin.calls(), "events 554;")) << plugin.calls();
        EXPECT_TRUE(contains(plugin.calls(), "delta=41 data=90 29 64 00")) << plugin.calls();
        // 554 events fit, so nothing is logged. 555 logs the overflow. 600 comes later and logs
        // nothing, because the overflow is reported only once.
        EXPECT_EQ(log, count == 555 ? "VST: Synth OUCH! too many MIDI events sent to plug!!\n" : "");
    }
}

// Events the plug-in sends during its process call come out on MIDI output 0. Offsets before the
// block are clamped to 0, offsets past it to 255 (block size minus one), and the order is kept, so
// -5, 256, 10 become 0, 255, 10.
TEST_F(GizmolVSTProcessingTest, PluginMidiAppearsOnOutputZeroWithOffsetsClampedIntoTheBlock) {
    TestPluginControl plugin("midiout");
    TestGraph graph(256);
    auto& module = static_cast<GizmolVST&>(graph.adopt(makeModule("midiout", "MidiOut")));
    const int midiOut = module.findChannel(ChannelType::Midi, 0, false, 0);
    ASSERT_GE(midiOut, 0);
    plugin.queueEvents({pluginEvent(-5, 0x90, 60, 100, -3), pluginEvent(256, 0x80, 60, 0), pluginEvent(10, 0xB1, 7, 99)});
    FaultGuard::prepareThread();
    // Empties the processing log first, so the counts below include only this test's reports.
    drainProcessingLog();

    MidiEventList received;
    received.reserve(512);
    RealtimeWatch watch;
    // The test plug-in sends the same queued events in both blocks. Each clamping message must
    // still appear only once over the two blocks.
    for (int block = 0; block < 2; ++block) {
        received.clear();
        ASSERT_EQ(graph.pull(module, static_cast<std::uint16_t>(midiOut), block * 256, nullptr, &received),
                  Gizmol::kMidiAnswer);
        ASSERT_EQ(received.size(), 3u);
        EXPECT_EQ(offsetsOf(received), (std::vector<std::uint32_t>{0, 255, 10}));
        EXPECT_EQ(received[0].status, 0x90);
        EXPECT_EQ(received[0].detune, -3.0f);
        EXPECT_EQ(received[2].status, 0xB1);
        EXPECT_EQ(received[2].data2, 99);
    }
    EXPECT_TRUE(watch.clean()) << watch.allocations() << " allocations, " << watch.lockCalls() << " locks";
    const std::string log = drainProcessingLog();
    EXPECT_EQ(occurrences(log, "VST: MidiOut is trying to send MIDI events before the current buffer.\n"), 1u) << log;
    EXPECT_EQ(occurrences(log, "VST: MidiOut is trying to send MIDI events outside of the current buffer.\n"), 1u)
        << log;

    // Too many from one call: 101 taken, the rest refused with one report.
    std::vector<VstMidiEvent> many;
    // 150 events in a single call: the first 101 are accepted and the rest are refused, with one
    // report.
    for (int i = 0; i < 150; ++i) many.push_back(pluginEvent(i, 0x90, 60, 1));
    plugin.queueEvents(many);
    received.clear();
    graph.pull(module, static_cast<std::uint16_t>(midiOut), 512, nullptr, &received);
    EXPECT_EQ(received.size(), 101u);
    EXPECT_EQ(occurrences(drainProcessingLog(), "VST: MidiOut is trying to redefine the MIDI standard.\n"), 1u);

    // Outside its process call, and broken lists: refused.
    testing::internal::CaptureStdout();
    // Outside a process call, both a null list and a well-formed list are refused with 0. The two
    // refusals print only one line between them.
    EXPECT_EQ(plugin.askHost(audioMasterProcessEvents, 0, 0, nullptr), 0);
    VstEvents list{};
    list.numEvents = 1;
    VstMidiEvent single = pluginEvent(0, 0x90, 1, 1);
    list.events[0] = reinterpret_cast<VstEvent*>(&single);
    EXPECT_EQ(plugin.askHost(audioMasterProcessEvents, 0, 0, &list), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "VST: MidiOut is sending MIDI data outside of its process call; the events are dropped.\n");
}

// An event whose byteSize is not 24 is dropped with a report. The next event in the same list is
// still taken, shown by its data1 of 2.
TEST_F(GizmolVSTProcessingTest, BrokenEventListsFromThePluginAreRefused) {
    TestPluginControl plugin("midiout");
    TestGraph graph(256);
    auto& module = static_cast<GizmolVST&>(graph.adopt(makeModule("midiout", "MidiOut")));
    const auto midiOut = static_cast<std::uint16_t>(module.findChannel(ChannelType::Midi, 0, false, 0));
    VstMidiEvent shortEvent = pluginEvent(3, 0x90, 1, 1);
    shortEvent.byteSize = 8;
    plugin.queueEvents({shortEvent, pluginEvent(4, 0x90, 2, 2)});
    MidiEventList received;
    received.reserve(512);
    graph.pull(module, midiOut, 0, nullptr, &received);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].data1, 2);
    EXPECT_TRUE(contains(drainProcessingLog(), "VST: MidiOut is sending MIDI events of a wrong size.\n"));
}

// With no tempo source the host reports 120 BPM in 4/4 at position 0. The tempo request answers in
// BPM times 10000, so 1200000 means 120, both before and after a block runs.
TEST_F(GizmolVSTProcessingTest, TimeInfoWithoutTempoSourceIs120BpmFourFour) {
    TestPluginControl plugin("timeinfo");
    TestGraph graph(256);
    auto& module = static_cast<GizmolVST&>(graph.adopt(makeModule("timeinfo", "TimeInfo")));
    EXPECT_EQ(plugin.askHost(audioMasterTempoAt), 1200000);
    plugin.reset();
    graph.runBlock(module, 0);
    EXPECT_TRUE(contains(plugin.calls(), "time tempo=120 sig=4/4 ppq=0 rate=44100 flags=0x2500;")) << plugin.calls();
    EXPECT_EQ(plugin.askHost(audioMasterTempoAt), 1200000);
}

// The plug-in's time info mirrors the source's block. The lowest flag bit is set in the first
// block, in a block whose tempo differs from the last one, and when transportChanged is set; it is
// clear otherwise.
TEST_F(GizmolVSTProcessingTest, TimeInfoFollowsAPlayingSourceAndMarksTempoChanges) {
    TestPluginControl plugin("timeinfo");
    TestGraph graph(256);
    auto& module = static_cast<GizmolVST&>(graph.adopt(makeModule("timeinfo", "TimeInfo")));
    TestSource source;
    module.setSyncSource(&source);
    source.addListener(&module);
    SyncInfo& info = source.getOwnSyncInfo();
    info.tempo = 140.0;
    info.sampleRate = 44100.0;
    info.ppqPos = 2.5;
    info.timeSigNumerator = 3;
    info.timeSigDenominator = 4;
    info.playing = true;

    struct Step {
        double tempo;
        bool transportChanged;
        const char* expected;
    };
    const Step steps[] = {
        {140.0, false, "time tempo=140 sig=3/4 ppq=2.5 rate=44100 flags=0xbf03;"},  // first block: tempo changed
        {140.0, false, "time tempo=140 sig=3/4 ppq=2.5 rate=44100 flags=0xbf02;"},
        {150.0, false, "time tempo=150 sig=3/4 ppq=2.5 rate=44100 flags=0xbf03;"},
        {150.0, true, "time tempo=150 sig=3/4 ppq=2.5 rate=44100 flags=0xbf03;"},
    };
    for (const Step& step : steps) {
        info.tempo = step.tempo;
        info.transportChanged = step.transportChanged;
        {
            // The source is ticked under the block lock before each block, so the module sees that
            // tick's sync info when it runs.
            BlockLockGuard block;
            source.tick();
        }
        plugin.reset();
        graph.runBlock(module, 0);
        EXPECT_TRUE(contains(plugin.calls(), step.expected)) << plugin.calls();
    }
    // 150 BPM times 10000, the tempo of the last step.
    EXPECT_EQ(plugin.askHost(audioMasterTempoAt), 1500000);
    // Both links are undone before the test returns, because `source` is a local that is destroyed
    // while the graph still holds the module.
    module.setSyncSource(nullptr);
    source.removeListener(&module);
}

// A module loading this library registers itself as a tick source, and it can drive followers with
// the time info its plug-in sets. The plug-in only hands over that time during its process call,
// so a follower sees it at the source tick after that block.
TEST_F(GizmolVSTProcessingTest, PluginTempoSourcePublishesOneBlockLater) {
    TestPluginControl plugin("timeinfo");
    TestGraph graph(256);
    auto& module = static_cast<GizmolVST&>(graph.adopt(makeModule("timeinfo", "TimeInfo")));
    {
        // The list of ticked sources is read under the engine lock.
        EngineLockGuard lock;
        const auto& ticked = SyncSourceManager::instance().getTickedSources();
        EXPECT_NE(std::find(ticked.begin(), ticked.end(), &module), ticked.end());
    }
    auto& follower = graph.add<ProbeGizmol>(sampleCounts(0, 1));
    follower.setSyncSource(&module);
    module.addListener(&follower);

    VstTimeInfo own{};
    own.tempo = 133.0;
    own.sampleRate = 44100.0;
    own.ppqPos = 9.5;
    own.barStartPos = 4.0;
    own.timeSigNumerator = 4;
    own.timeSigDenominator = 4;
    own.flags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid | kVstTransportPlaying;
    plugin.setTime(&own);

    auto sourceTick = [&] {
        BlockLockGuard block;
        module.tick();
    };
    sourceTick();
    ASSERT_NE(follower.getSyncInfo(), nullptr);
    // The first tick comes before any process call, so the follower gets sync info with tempo 0.
    EXPECT_EQ(follower.getSyncInfo()->tempo, 0.0);  // nothing sent yet
    graph.runBlock(module, 0);
    sourceTick();
    const SyncInfo* info = follower.getSyncInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->tempo, 133.0);
    EXPECT_TRUE(info->playing);
    EXPECT_FALSE(info->cycleActive);
    // The bar distance published to the follower equals samplesToNextBar() of the plug-in's time
    // info, here 133 BPM at position 9.5 with the bar at 4.0.
    EXPECT_EQ(info->samplesToNextBar, GizmolVST::samplesToNextBar(own));
    EXPECT_EQ(info->sourcePosition, 1);
    module.removeListener(&follower);
    follower.setSyncSource(nullptr);
}

// The set-time request takes a time record from the plug-in. A null record is refused with 0 and a
// log line, and a valid one is copied at once and answered with 1.
TEST_F(GizmolVSTProcessingTest, TimeFromThePluginIsCopiedAndCheckedWhenHanded) {
    TestPluginControl plugin("timeinfo");
    auto module = makeModule("timeinfo", "TimeInfo");
    ASSERT_TRUE(module->init());
    testing::internal::CaptureStdout();
    EXPECT_EQ(plugin.askHost(audioMasterSetTime, 0, 0, nullptr), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "VST: TimeInfo sent a crap VstTimeInfo struct\n");
    {
        VstTimeInfo handed{};
        handed.tempo = 97.0;
        EXPECT_EQ(plugin.askHost(audioMasterSetTime, 0, 0, &handed), 1);
        handed.tempo = -1.0;  // the plug-in reuses its record: the host kept a copy
    }
    VstTimeInfo copy{};
    ASSERT_TRUE(module->getPluginTimeInfo(copy));
    EXPECT_EQ(copy.tempo, 97.0);
}

TEST_F(GizmolVSTProcessingTest, SamplesToNextBar) {
    struct Case {
        const char* what;
        double tempo, rate, ppq, bar;
        int numerator;
        std::int32_t flags;
        std::int32_t expected;
    };
    const std::int32_t all = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Any invalid input gives 0: a missing tempo, position or bars flag, a tempo that is not
    // positive and finite, a NaN position, or an infinite rate. In the "far position" case 1e15 is
    // a multiple of 4, so 1e15 + 1 is one quarter into its bar and 3 quarters remain: 66150. A
    // numerator of 0 is counted as 4 and gives the same result.
    const Case cases[] = {
        {"120 BPM, bar 4, position 9.5", 120, 44100, 9.5, 4.0, 4, all, 55125},
        {"on the bar start", 120, 44100, 4.0, 4.0, 4, all, 0},
        {"no tempo flag", 120, 44100, 9.5, 4.0, 4, all & ~kVstTempoValid, 0},
        {"tempo 0", 0, 44100, 9.5, 4.0, 4, all, 0},
        {"negative tempo", -120, 44100, 9.5, 4.0, 4, all, 0},
        {"tempo not finite", inf, 44100, 9.5, 4.0, 4, all, 0},
        {"position not a number", 120, 44100, nan, 4.0, 4, all, 0},
        {"rate not finite", 120, inf, 9.5, 4.0, 4, all, 0},
        {"far position, no loop", 120, 44100, 1e15 + 1, 0.0, 4, all, 66150},
        {"numerator 0 counts 4", 120, 44100, 1.0, 0.0, 0, all, 66150},
        {"position one bar before", 120, 44100, 0.0, 4.0, 4, all, 88200},
        {"without bars and position", 60, 48000, 9.5, 4.0, 3, kVstTempoValid | kVstTimeSigValid, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VstTimeInfo t{};
        t.tempo = c.tempo;
        t.sampleRate = c.rate;
        t.ppqPos = c.ppq;
        t.barStartPos = c.bar;
        t.timeSigNumerator = c.numerator;
        t.timeSigDenominator = 4;
        t.flags = c.flags;
        EXPECT_EQ(GizmolVST::samplesToNextBar(t), c.expected);
    }
}

// resetState() resumes the plug-in. clearOutputs() sends one list of 16 all-notes-off controller
// events (0x7b), one per channel, from 0xb0 to 0xbf, and then suspends the plug-in. The expected
// log holds the count and the events for channels 0 and 15.
TEST_F(GizmolVSTProcessingTest, StartResumesAndStopSendsAllNotesOffThenSuspends) {
    TestPluginControl plugin("bare-synth");
    auto module = makeModule("bare-synth", "Synth");
    ASSERT_TRUE(module->init());
    plugin.reset();
    {
        EngineLockGuard lock;
        module->resetState();
        module->clearOutputs();
    }
    EXPECT_EQ(plugin.calls(),
              "mains 1;events 16;event type=1 size=24 delta=0 data=b0 7b 00 00 detune=0;"
              "event type=1 size=24 delta=0 data=bf 7b 00 00 detune=0;mains 0;");

    // A plug-in without MIDI is only suspended.
    TestPluginControl gain("gain");
    auto effect = makeModule("gain", "Gain");
    ASSERT_TRUE(effect->init());
    gain.reset();
    {
        EngineLockGuard lock;
        effect->resetState();
        effect->clearOutputs();
    }
    // The gain plug-in takes no MIDI, so it gets no all-notes-off list, only the resume and the
    // suspend.
    EXPECT_EQ(gain.calls(), "mains 1;mains 0;");
}

// A plug-in that throws or faults in its process call is stopped after that call. The failing
// block outputs silence, later blocks copy the inputs through, and the plug-in is not called
// again.
TEST_F(GizmolVSTProcessingTest, PluginFailingInProcessIsReportedOnceAndPassedThrough) {
    struct Case {
        const char* library;
        const char* report;
    };
    for (const Case& c : {Case{"crash-throw", "VST: Crasher caused a test plug-in failure and will be set to passthrough!!"},
                          Case{"crash-fault", "VST: Crasher caused a Access Violation and will be set to passthrough!!"}}) {
        SCOPED_TRACE(c.library);
        TestPluginControl plugin(c.library);
        plugin.crashIn("process");
        TestGraph graph(256);
        auto& source = graph.add<ProbeGizmol>(sampleCounts(0, 2), 0.5f);
        auto& module = static_cast<GizmolVST&>(graph.adopt(makeModule(c.library, "Crasher")));
        graph.link(source, 0, module, 0);
        graph.link(source, 1, module, 1);
        FaultGuard::prepareThread();
        drainProcessingLog();
        statusTexts.clear();

        float* out = graph.runBlock(module, 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out[0], 0.0f);  // the failing block is silent
        EXPECT_EQ(out[255], 0.0f);
        out = graph.runBlock(module, 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out[0], 0.5f);  // then the inputs pass through
        EXPECT_EQ(occurrences(plugin.calls(), "crash process"), 1u);
        // The mode is still Process right after the failure: only the GUI idle below switches it
        // to Passthrough and posts the status text.
        EXPECT_EQ(module.getProcessingMode(), ProcessingMode::Process);

        // The report goes to the processing log once, with the same text that the idle later shows
        // as the status text.
        EXPECT_EQ(drainProcessingLog(), std::string(c.report) + "\n");
        GuiIdleGenerator::instance().idle();
        EXPECT_EQ(module.getProcessingMode(), ProcessingMode::Passthrough);
        EXPECT_EQ(statusTexts, std::vector<std::string>{c.report});
        out = graph.runBlock(module, 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out[0], 0.5f);
        EXPECT_EQ(occurrences(plugin.calls(), "process"), 1u + 1u);  // "process 256" once, "crash process" once
    }
}

// Automation the plug-in sends inside its process call is held until the next GUI idle. The
// parameter stays at 0 until then, and nothing is sent back to the plug-in.
TEST_F(GizmolVSTProcessingTest, AutomationFromTheProcessCallReachesTheParameterAtGuiIdle) {
    TestPluginControl plugin("params");
    TestGraph graph(256);
    auto& module = static_cast<GizmolVST&>(graph.adopt(makeModule("params", "Params")));
    plugin.automateInProcess(4, 0.6f);
    plugin.reset();
    graph.runBlock(module, 0);
    float value = -1.0f;
    module.getParameter(4)->getFloat(value);
    EXPECT_EQ(value, 0.0f);
    GuiIdleGenerator::instance().idle();
    module.getParameter(4)->getFloat(value);
    EXPECT_FLOAT_EQ(value, 0.6f);
    EXPECT_FALSE(contains(plugin.calls(), "setParameter")) << plugin.calls();
    plugin.automateInProcess(-1, 0.0f);
}

}  // namespace
}  // namespace sarnox::test
