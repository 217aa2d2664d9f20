// Tests of the audio switcher, the audio monitor, the parameter modulator and the comment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "modules/AudioMonitor.h"
#include "modules/AudioSwitcher.h"
#include "modules/Constant.h"
#include "modules/GizmolComment.h"
#include "modules/GizmolValueList.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/ParameterModulator.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

using test::block;
using test::ProbeGizmol;
using test::ScriptedSource;
using test::TestGraph;

/// Runs a clock listener's tick as the processing thread does: inside a block.
void tickInBlock(ClockListener& listener, std::int64_t timeSamples) {
    // The guard takes the block lock, as the processing thread holds it around its own ticks, and
    // it releases the lock when this function returns; ASSERT_TRUE returns from the function at
    // once if the lock was not obtained, so the tick never runs unguarded.
    BlockLockGuard guard;
    ASSERT_TRUE(guard.ownsLock());
    listener.tick(timeSamples);
}

/// The GUI thread goes idle once.
void guiIdle() { GuiIdleGenerator::instance().idle(); }

float valueOf(const Gizmol& module, int id) {
    // The value starts as NaN, so a parameter whose getFloat writes nothing reads as NaN rather
    // than as a plausible zero; the id must name an existing parameter, because the pointer is
    // used without a check.
    float value = NAN;
    module.getParameter(id)->getFloat(value);
    return value;
}

std::string textOf(const Gizmol& module, int id) {
    // Stays empty if getString writes nothing; as in valueOf, the id must name an existing
    // parameter.
    std::string text;
    module.getParameter(id)->getString(text);
    return text;
}

/// A program change on a MIDI channel.
MidiEvent programChange(int number, int channel = 0) {
    MidiEvent e;
    // The status byte is the MIDI program-change nibble 0xC0 with the channel in the low four
    // bits, so channel 9 gives 0xC9; the number is cut to a byte without a range check, which lets
    // programChange(0x85) build a data byte of 133, above the MIDI data range.
    e.status = static_cast<std::uint8_t>(0xC0 | channel);
    e.data1 = static_cast<std::uint8_t>(number);
    return e;
}

// --- Audio switcher -------------------------------------------------------------------------------------------

ChannelCounts sampleAndMidiOut() {
    // Output 0 carries samples and output 1 carries MIDI, which the rig links to the switcher's
    // sample input 0 and MIDI input 1.
    ChannelCounts counts;
    counts.sampleOut = 1;
    counts.midiOut = 1;
    return counts;
}

/// A switcher fed by a probe: its sample output plays the block number + 1, its MIDI output emit()'s events.
struct SwitcherRig {
    TestGraph graph{block};
    ProbeGizmol& probe = graph.add<ProbeGizmol>(sampleAndMidiOut(), 1.0f);
    AudioSwitcher& switcher = graph.add<AudioSwitcher>();

    SwitcherRig() {
        probe.setRamp(1.0f);
        graph.link(probe, 0, switcher, 0);
        graph.link(probe, 1, switcher, 1);
    }
    /// One block; answers every output's first sample.
    std::vector<float> run() {
        std::vector<float> firsts;
        // render runs one block and answers one sample vector per switcher output; only each
        // output's first sample is kept.
        for (const auto& samples : test::render(graph, switcher, 1)) firsts.push_back(samples[0]);
        return firsts;
    }
    /// The sixteen processing-mode parameters.
    std::vector<float> modes() const {
        std::vector<float> values;
        for (int k = 0; k < AudioSwitcher::outputCount; ++k)
            values.push_back(valueOf(switcher, AudioSwitcher::modeParameterId(k)));
        return values;
    }
};

/// The modes with only output k processing.
std::vector<float> onlyProcessing(int output) {
    // The processing output holds mode 0 and every other output holds 1, the value the switcher
    // gives the outputs it leaves.
    std::vector<float> values(AudioSwitcher::outputCount, 1.0f);
    values[output] = 0.0f;
    return values;
}

TEST(AudioSwitcher, IsNamedWithItsChannelsAndParameters) {
    // Sixteen outputs with one-based display names; the Active Output choice holds zero-based
    // indices, so its maximum of 15 is the last output.
    TestGraph graph(block);
    AudioSwitcher& switcher = graph.add<AudioSwitcher>();
    EXPECT_EQ(switcher.getType(), "com.sarnox.AudioSwitcher");
    EXPECT_EQ(switcher.getNamePrefix(), "Audio Switcher");
    EXPECT_EQ(switcher.getGuiKind(), GuiKind::Generic);
    ASSERT_EQ(switcher.getInputChannels().size(), 2u);
    EXPECT_EQ(switcher.getInputChannels()[1].type, ChannelType::Midi);
    ASSERT_EQ(switcher.getOutputChannels().size(), 16u);
    EXPECT_EQ(switcher.getOutputChannels()[0].longName, "Output 1");
    EXPECT_EQ(switcher.getOutputChannels()[15].longName, "Output 16");

    Parameter* active = switcher.getParameter(AudioSwitcher::ActiveOutputParameter);
    EXPECT_EQ(active->getName(), "Active Output");
    EXPECT_EQ(active->getWidget(), ParameterWidget::Choice);
    EXPECT_TRUE(active->isLinkable());
    EXPECT_EQ(active->getMax(), 15.0f);
    ASSERT_EQ(active->getChoices().size(), 16u);
    EXPECT_EQ(active->getChoices()[0], "Output 1");
    EXPECT_EQ(active->getChoices()[15], "Output 16");
    // Each mode parameter is hidden from the generic GUI but linkable, with three values from 0 to
    // 2.
    for (int k = 0; k < 16; ++k) {
        Parameter* mode = switcher.getParameter(AudioSwitcher::modeParameterId(k));
        EXPECT_EQ(mode->getName(), "Processing Mode Output " + std::to_string(k + 1));
        EXPECT_EQ(mode->getWidget(), ParameterWidget::NoGui);
        EXPECT_TRUE(mode->isLinkable());
        EXPECT_EQ(mode->getMax(), 2.0f);
    }
}

TEST(AudioSwitcher, InitSelectsTheFirstOutput) {
    SwitcherRig rig;
    // Initialisation selects output 0; the probe's first block plays 1.0, so only output 0 carries
    // it and the fifteen others stay silent.
    EXPECT_EQ(rig.switcher.getActiveOutput(), 0);
    EXPECT_EQ(rig.modes(), onlyProcessing(0));
    const auto firsts = rig.run();
    EXPECT_EQ(firsts[0], 1.0f);
    for (int k = 1; k < 16; ++k) EXPECT_EQ(firsts[k], 0.0f) << k;
}

TEST(AudioSwitcher, ActiveOutputSelectsAndIsHeldToTheOutputsThatExist) {
    struct Case {
        float value;
        int selected;
    };
    // Fractions are cut toward zero (6.4 gives 6), values outside 0 to 15 are held to the nearest
    // end, NaN selects 0, and even 1e9 lands on 15.
    const Case cases[] = {{3.0f, 3}, {15.0f, 15}, {6.4f, 6}, {20.0f, 15}, {-4.0f, 0}, {NAN, 0}, {1e9f, 15}};
    for (const Case& c : cases) {
        SwitcherRig rig;
        // Selecting 9 first makes every case a real change, so the cases expecting 0 (-4 and NaN)
        // prove a move to 0 rather than the untouched initial selection.
        test::setAndNotify(rig.switcher, AudioSwitcher::ActiveOutputParameter, 9.0f);
        test::setAndNotify(rig.switcher, AudioSwitcher::ActiveOutputParameter, c.value);
        EXPECT_EQ(rig.switcher.getActiveOutput(), c.selected) << c.value;
        EXPECT_EQ(rig.modes(), onlyProcessing(c.selected)) << c.value;
        // Only the selected output carries the probe's first block.
        EXPECT_EQ(rig.run()[c.selected], 1.0f) << c.value;
    }
}

TEST(AudioSwitcher, AModeParameterSetToProcessSelectsItsOutput) {
    SwitcherRig rig;
    // Setting a mode parameter to 0 selects its output without writing the Active Output parameter
    // back.
    test::setAndNotify(rig.switcher, AudioSwitcher::modeParameterId(2), 0.0f);
    EXPECT_EQ(rig.switcher.getActiveOutput(), 2);
    EXPECT_EQ(rig.modes(), onlyProcessing(2));
    EXPECT_EQ(valueOf(rig.switcher, AudioSwitcher::ActiveOutputParameter), 0.0f);  // unchanged
    EXPECT_EQ(rig.run()[2], 1.0f);

    // Mute or pass-through on another output changes nothing else.
    for (float other : {1.0f, 2.0f}) {
        // Values 1 and 2 on a non-active output change only that mode parameter.
        test::setAndNotify(rig.switcher, AudioSwitcher::modeParameterId(7), other);
        EXPECT_EQ(rig.switcher.getActiveOutput(), 2);
        EXPECT_EQ(valueOf(rig.switcher, AudioSwitcher::modeParameterId(2)), 0.0f);
        EXPECT_EQ(valueOf(rig.switcher, AudioSwitcher::modeParameterId(7)), other);
    }
}

TEST(AudioSwitcher, ProgramChangesOnAnyChannelSelectAndOutOfRangeOnesAreIgnored) {
    struct Case {
        MidiEvent event;
        int selected;
    };
    // Every channel counts; program 20, the out-of-range data byte 0x85, a controller and a
    // note-on are all ignored, so those cases keep the preselected output 1.
    const Case cases[] = {
        {programChange(5), 5},        {programChange(5, 9), 5},          {programChange(15, 15), 15},
        {programChange(20), 1},       {programChange(0x85), 1},          {test::controller(7, 3), 1},
        {test::noteOn(3), 1},
    };
    for (const Case& c : cases) {
        SwitcherRig rig;
        test::setAndNotify(rig.switcher, AudioSwitcher::ActiveOutputParameter, 1.0f);
        // The probe sends these events on its MIDI output in the next rendered block.
        rig.probe.emit() = {c.event};
        const auto firsts = rig.run();
        EXPECT_EQ(rig.switcher.getActiveOutput(), c.selected) << int(c.event.status) << " " << int(c.event.data1);
        EXPECT_EQ(rig.modes(), onlyProcessing(c.selected));
        EXPECT_EQ(firsts[c.selected], 1.0f);  // the block of the program change already goes there
        EXPECT_EQ(valueOf(rig.switcher, AudioSwitcher::ActiveOutputParameter), 1.0f);  // never written
    }
}

TEST(AudioSwitcher, TheLastProgramChangeOfABlockWins) {
    SwitcherRig rig;
    // Program 9 on channel 3 overrides program 4, and program 40 is out of range and ignored, so 9
    // is the last program change that counts.
    rig.probe.emit() = {programChange(4), programChange(9, 3), programChange(40)};
    rig.run();
    EXPECT_EQ(rig.switcher.getActiveOutput(), 9);
    EXPECT_EQ(rig.modes(), onlyProcessing(9));
}

TEST(AudioSwitcher, AnOutputLeftBehindRepeatsItsLastBlock) {
    SwitcherRig rig;
    // The probe's output climbs by one per block: 1.0, then 2.0, then 3.0.
    rig.run();  // block 1 on output 0
    test::setAndNotify(rig.switcher, AudioSwitcher::ActiveOutputParameter, 1.0f);
    auto firsts = rig.run();
    // Output 0, left after the first block, keeps repeating 1.0 instead of falling silent, while
    // output 1 follows the probe.
    EXPECT_EQ(firsts[0], 1.0f);
    EXPECT_EQ(firsts[1], 2.0f);
    firsts = rig.run();
    EXPECT_EQ(firsts[0], 1.0f);
    EXPECT_EQ(firsts[1], 3.0f);
}

TEST(AudioSwitcher, ModeParametersLinkedToProcessingModesMuteTheModulesBehindOtherOutputs) {
    SwitcherRig rig;
    ProbeGizmol& first = rig.graph.add<ProbeGizmol>(test::sampleCounts(1, 1));
    ProbeGizmol& second = rig.graph.add<ProbeGizmol>(test::sampleCounts(1, 1));
    // Parameter -2 of each probe is the one its getProcessingMode reflects, so each module follows
    // the mode of the switcher output it is linked to.
    rig.switcher.addLink(AudioSwitcher::modeParameterId(0), first.getParameter(-2));
    rig.switcher.addLink(AudioSwitcher::modeParameterId(1), second.getParameter(-2));
    test::setAndNotify(rig.switcher, AudioSwitcher::ActiveOutputParameter, 1.0f);
    EXPECT_EQ(first.getProcessingMode(), ProcessingMode::Mute);
    EXPECT_EQ(second.getProcessingMode(), ProcessingMode::Process);
    // Selecting output 0 by MIDI moves both linked modes back in the same run.
    rig.probe.emit() = {programChange(0)};
    rig.run();
    EXPECT_EQ(first.getProcessingMode(), ProcessingMode::Process);
    EXPECT_EQ(second.getProcessingMode(), ProcessingMode::Mute);
}

TEST(AudioSwitcher, SelectingInABlockNeitherAllocatesNorLocks) {
    SwitcherRig rig;
    ProbeGizmol& behind = rig.graph.add<ProbeGizmol>(test::sampleCounts(1, 1));
    rig.switcher.addLink(AudioSwitcher::modeParameterId(3), behind.getParameter(-2));
    rig.probe.emit() = {programChange(3)};
    rig.run();  // the MIDI lists reach their working size outside the watch
    // The watch counts allocations and lock calls from here until clean() is asked.
    test::RealtimeWatch watch;
    // Two selections in one block, both of which drive the link to the module behind output 3.
    rig.probe.emit() = {programChange(2), programChange(3)};
    rig.run();
    {
        // Held as a block would hold it, so these parameter changes come in as from the processing
        // thread.
        BlockLockGuard guard;
        test::setAndNotify(rig.switcher, AudioSwitcher::ActiveOutputParameter, 7.0f);  // a link driven by processing
        // Moves the selection from 7 to 5 through a mode parameter rather than through Active
        // Output.
        test::setAndNotify(rig.switcher, AudioSwitcher::modeParameterId(5), 0.0f);
    }
    EXPECT_EQ(rig.switcher.getActiveOutput(), 5);
    // The module behind output 3 is muted because output 3 no longer processes.
    EXPECT_EQ(behind.getProcessingMode(), ProcessingMode::Mute);
    EXPECT_TRUE(watch.clean());
}

// --- Audio monitor --------------------------------------------------------------------------------------------

/// A monitor fed by a scripted source; ticks run inside blocks.
struct MonitorRig {
    TestGraph graph{block};
    ScriptedSource& source = graph.add<ScriptedSource>(1);
    AudioMonitor& monitor = graph.add<AudioMonitor>();

    MonitorRig() { graph.link(source, 0, monitor, 0); }
    // Every tick runs inside the block lock, as on the processing thread.
    void tick(std::int64_t timeSamples) { tickInBlock(monitor, timeSamples); }
    /// Ticks every block from `from` up to (not including) `to`.
    void tickRange(std::int64_t from, std::int64_t to) {
        // tickRange(0, 4 * block) ticks at 0, block, 2 * block and 3 * block.
        for (std::int64_t t = from; t < to; t += block) tick(t);
    }
    std::string activity() const { return textOf(monitor, AudioMonitor::AudioActivityParameter); }
};

// The log before any line: the summary of the initial zero extremes and a blank line.
const std::string zeroLog = "Min:       0 Max:       0\n\n";

TEST(AudioMonitor, IsNamedWithItsParameters) {
    MonitorRig rig;
    EXPECT_EQ(rig.monitor.getType(), "com.sarnox.AudioMonitor");
    EXPECT_EQ(rig.monitor.getNamePrefix(), "Audio Monitor");
    EXPECT_EQ(rig.monitor.getInputChannels().size(), 1u);
    EXPECT_TRUE(rig.monitor.getOutputChannels().empty());
    Parameter* freeze = rig.monitor.getParameter(AudioMonitor::FreezeParameter);
    EXPECT_EQ(freeze->getName(), "Freeze");
    EXPECT_EQ(freeze->getType(), ParameterType::Boolean);
    EXPECT_TRUE(freeze->isLinkable());
    Parameter* activity = rig.monitor.getParameter(AudioMonitor::AudioActivityParameter);
    EXPECT_EQ(activity->getName(), "Audio Activity");
    EXPECT_EQ(activity->getType(), ParameterType::String);
    EXPECT_EQ(activity->getWidget(), ParameterWidget::TextArea);
    EXPECT_FALSE(activity->isLinkable());
    // Activity stays empty until a complete log has been published.
    EXPECT_EQ(rig.activity(), "");
    EXPECT_EQ(rig.monitor.getLogText(), zeroLog);
}

TEST(AudioMonitor, SummaryAndLogLinesAreFormattedAsShown) {
    struct Summary {
        float minimum, maximum;
        bool denormal;
        const char* text;
    };
    // The minimum is padded to eight characters and the maximum to nine, with six significant
    // digits, so -1234567 prints as -1.23457e+06 and overruns its field; a found denormal appends
    // " DENORM FOUND!".
    const Summary summaries[] = {
        {0.0f, 0.0f, false, "Min:       0 Max:        0\n\n"},
        {-0.5f, 0.0f, false, "Min:    -0.5 Max:        0\n\n"},
        {0.25f, 123456.0f, true, "Min:     0.25 Max:   123456 DENORM FOUND!\n\n"},
        {-1e-07f, -3.0f, false, "Min:  -1e-07 Max:      -3\n\n"},
        {-1234567.0f, 2.5f, false, "Min:-1.23457e+06 Max:      2.5\n\n"},
    };
    for (const Summary& s : summaries)
        EXPECT_EQ(AudioMonitor::summaryText(s.minimum, s.maximum, s.denormal), s.text);

    struct Line {
        std::int64_t time;
        float first;
        const char* text;
    };
    // The time is zero-padded to eight digits and a longer time prints in full, as 123456789
    // shows.
    const Line lines[] = {
        {8192, 0.25f, "00008192  0.25\n"}, {12288, -0.5f, "00012288 -0.5\n"}, {0, 0.0f, "00000000 0\n"},
        {123456789, 1e-05f, "123456789  1e-05\n"},
    };
    for (const Line& l : lines) EXPECT_EQ(AudioMonitor::lineText(l.time, l.first), l.text);
}

TEST(AudioMonitor, TracksTheExtremesSinceInitAndNoticesDenormals) {
    MonitorRig rig;
    rig.tickRange(0, 4 * block);
    EXPECT_EQ(rig.monitor.getSummaryText(), "Min:       0 Max:        0\n\n");  // unlinked: no denormal note
    // One block's samples fold into the extremes: -0.5 becomes the minimum and 0.3 the maximum.
    rig.source.play(0, {0.1f, -0.5f, 0.3f});
    rig.tick(4 * block);
    EXPECT_EQ(rig.monitor.getSummaryText(), "Min:    -0.5 Max:      0.3\n\n");
    // 1e-40 lies below the smallest normal float, so it is flagged, while neither 0.2 nor 1e-40
    // moves the extremes.
    rig.source.play(0, {0.2f, 1e-40f});
    rig.tick(5 * block);
    EXPECT_EQ(rig.monitor.getSummaryText(), "Min:    -0.5 Max:      0.3 DENORM FOUND!\n\n");
    // The denormal note stays once a denormal has been seen, even after clean zeros.
    rig.source.hold(0, 0.0f);
    rig.tick(6 * block);
    EXPECT_EQ(rig.monitor.getSummaryText(), "Min:    -0.5 Max:      0.3 DENORM FOUND!\n\n");
}

TEST(AudioMonitor, LogsEveryBlockStartingAtAMultipleOf4096) {
    MonitorRig rig;
    rig.source.hold(0, 0.75f);
    // Of the blocks starting at 0 through 8192, only 0, 4096 and 8192 start at a multiple of 4096,
    // so three lines are logged.
    rig.tickRange(0, 8192 + block);
    guiIdle();
    EXPECT_EQ(rig.monitor.getLogText(), zeroLog + "00000000  0.75\n00004096  0.75\n00008192  0.75\n");
    EXPECT_EQ(rig.activity(), "");  // three lines are no complete log
}

TEST(AudioMonitor, PublishesEveryTenLinesAndThenRestartsFromTheSummary) {
    MonitorRig rig;
    rig.source.hold(0, -0.25f);
    std::string expected = zeroLog;
    // Ten lines at times 0, 4096 and so on up to 9 * 4096.
    for (int line = 0; line < 10; ++line) expected += AudioMonitor::lineText(line * 4096, -0.25f);
    // The last tick is at 9 * 4096, the tenth logged line.
    rig.tickRange(0, 9 * 4096 + block);
    guiIdle();
    EXPECT_EQ(rig.activity(), expected);

    // The next block restarts the log from the summary; the text shown stays until ten more lines are in.
    rig.source.hold(0, 0.5f);
    // Logs lines at 10 * 4096 through 18 * 4096, nine lines, one short of the next publish.
    rig.tickRange(9 * 4096 + block, 19 * 4096);
    guiIdle();
    EXPECT_EQ(rig.activity(), expected);
    // The restarted log begins with the extremes from before the 0.5 blocks: -0.25 and the initial
    // 0.
    std::string restarted = "Min:   -0.25 Max:        0\n\n";
    for (int line = 10; line < 19; ++line) restarted += AudioMonitor::lineText(line * 4096, 0.5f);
    EXPECT_EQ(rig.monitor.getLogText(), restarted);
    // The tenth new line completes the log, which the next GUI idle publishes.
    rig.tick(19 * 4096);
    guiIdle();
    EXPECT_EQ(rig.activity(), restarted + AudioMonitor::lineText(19 * 4096, 0.5f));
}

TEST(AudioMonitor, AFrozenMonitorKeepsItsTextButTracksOn) {
    MonitorRig rig;
    rig.source.hold(0, 0.5f);
    rig.tickRange(0, 9 * 4096 + block);
    guiIdle();
    const std::string published = rig.activity();
    const std::string log = rig.monitor.getLogText();
    // Freezing takes effect only once the change is notified.
    rig.monitor.setParameterBool(AudioMonitor::FreezeParameter, true);
    rig.monitor.notifyParameterChanged(AudioMonitor::FreezeParameter);
    rig.source.hold(0, -2.0f);
    // Ticks 21 more logged lines, enough for two publishes had the monitor not been frozen.
    rig.tickRange(9 * 4096 + block, 30 * 4096 + block);
    guiIdle();
    EXPECT_EQ(rig.activity(), published);
    EXPECT_EQ(rig.monitor.getLogText(), log);
    // The extremes still take in the -2 blocks while frozen.
    EXPECT_EQ(rig.monitor.getSummaryText(), "Min:      -2 Max:      0.5\n\n");
}

TEST(AudioMonitor, IsAClockListenerFromInitUntilItIsDestroyed) {
    DeviceManager& manager = DeviceManager::instance();
    std::size_t before = 0;
    {
        EngineLockGuard guard;
        // The count is read under the engine lock.
        before = manager.listenerCount();
    }
    {
        MonitorRig rig;
        rig.source.hold(0, 3.0f);
        {
            EngineLockGuard guard;
            // Adding the monitor to the graph registers it as one more clock listener.
            EXPECT_EQ(manager.listenerCount(), before + 1);
        }
        {
            BlockLockGuard guard;
            // A device-manager tick, under the block lock, reaches the monitor's tick, which reads
            // the held 3.0.
            manager.tick();
        }
        EXPECT_EQ(rig.monitor.getSummaryText(), "Min:       0 Max:        3\n\n");
    }
    EngineLockGuard guard;
    // Destroying the rig at the end of the block above removed the listener again.
    EXPECT_EQ(manager.listenerCount(), before);
}

TEST(AudioMonitor, ATickNeitherAllocatesNorLocksNorWritesItsText) {
    MonitorRig rig;
    rig.source.play(0, {0.5f, 1e-40f, -1.0f});
    // The first tick runs before the watch, so only the ticks after it are counted.
    rig.tick(0);
    test::RealtimeWatch watch;
    // More than ten lines are logged here, so a complete log waits for the GUI idle.
    rig.tickRange(block, 25 * 4096);
    EXPECT_TRUE(watch.clean());
    EXPECT_EQ(rig.activity(), "");  // only the GUI side writes it
    guiIdle();
    EXPECT_NE(rig.activity(), "");
    // Nothing handed from the ticks to the GUI side was lost.
    EXPECT_EQ(rig.monitor.droppedEvents(), 0u);
}

// --- Parameter modulator --------------------------------------------------------------------------------------

/// A purpose-made target: one real parameter with the range 0 to 1 and a count of its changes.
class ModulationTarget : public Gizmol {
public:
    ModulationTarget() {
        setType("test.ModulationTarget");
        // One linkable slider parameter, id 0, from 0 to 1 with a default of 0.5.
        addParameter(std::make_unique<Parameter>(this, 0, "Depth", 0.5f, ParameterWidget::Slider, true, "", 3, 0.0f,
                                                 1.0f, 0.1f, ParameterCurve::Linear));
    }
    bool init() override { return allocateChannels(); }
    void parameterChanged(int id) override {
        // The base handling runs first; only changes of parameter 0 are counted.
        Gizmol::parameterChanged(id);
        if (id == 0) ++changes;
    }
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    // Lets tests tell whether, and how often, the modulator drove the target.
    int changes = 0;
};

struct ModulatorRig {
    TestGraph graph{block};
    ScriptedSource& source = graph.add<ScriptedSource>(1);
    ParameterModulator& modulator = graph.add<ParameterModulator>();
    ModulationTarget& target = graph.add<ModulationTarget>();
    std::int64_t time = 0;

    explicit ModulatorRig(bool linkInput = true) {
        // Without the link, the modulator's input is unconnected.
        if (linkInput) graph.link(source, 0, modulator, 0);
        // The modulation drives the target's parameter 0.
        modulator.addLink(ParameterModulator::ModulationParameter, target.getParameter(0));
    }
    void tick() {
        tickInBlock(modulator, time);
        // The next tick starts one block later.
        time += block;
    }
    float modulation() const { return valueOf(modulator, ParameterModulator::ModulationParameter); }
    float depth() const { return valueOf(target, 0); }
};

TEST(ParameterModulator, IsNamedWithItsParameter) {
    ModulatorRig rig;
    EXPECT_EQ(rig.modulator.getType(), "com.sarnox.ParameterModulator");
    EXPECT_EQ(rig.modulator.getNamePrefix(), "Parameter Modulator");
    EXPECT_EQ(rig.modulator.getGuiKind(), GuiKind::Own);
    EXPECT_EQ(rig.modulator.getInputChannels().size(), 1u);
    EXPECT_TRUE(rig.modulator.getOutputChannels().empty());
    Parameter* modulation = rig.modulator.getParameter(ParameterModulator::ModulationParameter);
    EXPECT_EQ(modulation->getName(), "Modulation");
    EXPECT_EQ(modulation->getWidget(), ParameterWidget::NoGui);
    EXPECT_TRUE(modulation->isLinkable());
    EXPECT_EQ(modulation->getPrecision(), 3);
    // The full modulation range is -200000 to 200000, and the user range starts out equal to it.
    EXPECT_EQ(modulation->getMin(), -200000.0f);
    EXPECT_EQ(modulation->getMax(), 200000.0f);
    EXPECT_EQ(rig.modulator.getModulationMin(), -200000.0f);
    EXPECT_EQ(rig.modulator.getModulationMax(), 200000.0f);
}

TEST(ParameterModulator, TheFirstSampleIsHeldToTheUserRangeAndDrivesTheTargetsWithinTheirs) {
    struct Case {
        float userMin, userMax, input, modulation, depth;
    };
    // The input is held to the user range and then mapped linearly onto the target's 0 to 1: with
    // -5 to -1, input -3 stays -3 and gives (-3 + 5) / 4 = 0.5, while input 0 is held to -1 and
    // gives 1.
    const Case cases[] = {
        {0.0f, 1.0f, 3.5f, 1.0f, 1.0f},     {0.0f, 1.0f, -2.0f, 0.0f, 0.0f},   {0.0f, 1.0f, 0.25f, 0.25f, 0.25f},
        {-5.0f, -1.0f, 0.0f, -1.0f, 1.0f},  {-5.0f, -1.0f, -3.0f, -3.0f, 0.5f}, {2.0f, 6.0f, 1e30f, 6.0f, 1.0f},
        {2.0f, 6.0f, -INFINITY, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ModulatorRig rig;
        // The maximum is set first: the default minimum is the bottom of the full range, so any
        // new maximum lies above it, and the new minimum is then checked against the new maximum.
        ASSERT_TRUE(rig.modulator.setModulationMax(c.userMax));
        ASSERT_TRUE(rig.modulator.setModulationMin(c.userMin));
        EXPECT_EQ(rig.modulator.getModulationMin(), c.userMin);
        EXPECT_EQ(rig.modulator.getModulationMax(), c.userMax);
        rig.source.hold(0, c.input);
        rig.tick();
        EXPECT_EQ(rig.modulation(), c.modulation) << c.input;
        EXPECT_EQ(rig.depth(), c.depth) << c.input;
        // One tick drives the target exactly once.
        EXPECT_EQ(rig.target.changes, 1);
    }
}

TEST(ParameterModulator, AnUnlinkedInputSetsZeroHeldToTheUserRange) {
    ModulatorRig rig(false);
    rig.tick();
    EXPECT_EQ(rig.modulation(), 0.0f);
    EXPECT_EQ(rig.depth(), 0.5f);  // the middle of the full range
    // The unconnected zero is now held up to 10, the bottom of 10 to 200000, so the depth drops to
    // 0.
    ASSERT_TRUE(rig.modulator.setModulationMin(10.0f));
    rig.tick();
    EXPECT_EQ(rig.modulation(), 10.0f);
    EXPECT_EQ(rig.depth(), 0.0f);
    EXPECT_EQ(rig.target.changes, 2);
}

TEST(ParameterModulator, ARampMovesTheTargetsOnceABlockWithTheBlocksFirstSample) {
    ModulatorRig rig;
    ASSERT_TRUE(rig.modulator.setModulationMax(1.0f));
    ASSERT_TRUE(rig.modulator.setModulationMin(0.0f));
    std::vector<float> ramp(4 * block);
    // The first sample of block b is b / 4, so the depths step by a quarter.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / (4 * block);
    // After the ramp the source holds 1.0, which the fifth block reads.
    rig.source.play(0, ramp, 1.0f);
    std::vector<float> depths;
    for (int b = 0; b < 5; ++b) {
        rig.tick();
        depths.push_back(rig.depth());
    }
    EXPECT_EQ(depths, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(rig.target.changes, 5);
}

TEST(ParameterModulator, ANaNFirstSampleLeavesModulationAndTargetsAlone) {
    ModulatorRig rig;
    // 50000 in -200000 to 200000 maps to (50000 + 200000) / 400000 = 0.625.
    rig.source.hold(0, 50000.0f);
    rig.tick();
    // Only each block's first sample is read, so the 1.0 behind the NaN is never used.
    rig.source.play(0, {NAN, 1.0f});
    rig.tick();
    EXPECT_EQ(rig.modulation(), 50000.0f);
    EXPECT_EQ(rig.depth(), 0.625f);
    EXPECT_EQ(rig.target.changes, 1);
}

TEST(ParameterModulator, RefusedRangesChangeNothing) {
    ModulatorRig rig;
    ASSERT_TRUE(rig.modulator.setModulationMax(1.0f));
    // A minimum equal to the maximum is refused, as are values outside the full range.
    EXPECT_FALSE(rig.modulator.setModulationMin(1.0f));     // not below the user maximum
    EXPECT_FALSE(rig.modulator.setModulationMin(-300000.0f));  // below the range
    EXPECT_FALSE(rig.modulator.setModulationMax(300000.0f));   // above the range
    // The refusals leave the default minimum and the accepted maximum.
    EXPECT_EQ(rig.modulator.getModulationMin(), -200000.0f);
    EXPECT_EQ(rig.modulator.getModulationMax(), 1.0f);
}

TEST(ParameterModulator, DrivesConstantAndValueListFromTheProcessingThreadWithoutAllocatingOrLocking) {
    ModulatorRig rig;
    Constant& constant = rig.graph.add<Constant>();
    GizmolValueList& list = rig.graph.add<GizmolValueList>();
    rig.modulator.addLink(ParameterModulator::ModulationParameter, constant.getParameter(Constant::ValueParameter));
    test::setAndNotify(constant, Constant::ValueParameter, 1.0f);
    // The values are a semicolon-separated list.
    list.setParameterString(GizmolValueList::ValuesParameter, "1;2");
    list.notifyParameterChanged(GizmolValueList::ValuesParameter);
    rig.source.hold(0, 2.5f);
    rig.tick();  // the first notifications outside the watch
    // Lets the GUI side finish the renaming and parsing of the first round.
    guiIdle();

    test::RealtimeWatch watch;
    rig.source.hold(0, 7.25f);
    rig.tick();
    {
        // The list change comes in as from the processing thread.
        BlockLockGuard guard;
        {
            // Copying the text into the parameter may allocate, so it is kept out of the watch;
            // the notification that follows must not allocate or lock.
            test::AllowRealtimeViolations copyingTheText;
            list.setParameterString(GizmolValueList::ValuesParameter, "4;5;6");
        }
        list.notifyParameterChanged(GizmolValueList::ValuesParameter);
    }
    EXPECT_TRUE(watch.clean()) << watch.allocations() << " allocations, " << watch.lockCalls() << " locks";

    // The numbers follow at once, the name and the list at the next GUI idle.
    EXPECT_EQ(constant.getValue(), 7.25f);
    // The constant plays the new value in the very next block.
    EXPECT_EQ(test::render(rig.graph, constant, 1)[0][0], 7.25f);
    // The name still shows the value from the last GUI idle, printed with six decimals.
    EXPECT_EQ(constant.getName(), "2.500000");
    // The new text is not parsed yet.
    EXPECT_EQ(list.getValues(), (std::vector<float>{1.0f, 2.0f}));
    guiIdle();
    // The GUI idle renames the constant and parses the list.
    EXPECT_EQ(constant.getName(), "7.250000");
    EXPECT_EQ(list.getValues(), (std::vector<float>{4.0f, 5.0f, 6.0f}));
}

// --- Comment --------------------------------------------------------------------------------------------------

TEST(GizmolComment, HasNoChannelsNoCapabilitiesAndOneText) {
    TestGraph graph(block);
    GizmolComment& comment = graph.add<GizmolComment>();
    EXPECT_EQ(comment.getType(), "com.sarnox.Comment");
    EXPECT_EQ(comment.getNamePrefix(), "Comment");
    EXPECT_TRUE(comment.getInputChannels().empty());
    EXPECT_TRUE(comment.getOutputChannels().empty());
    // No channels and no capabilities: the comment takes no part in processing.
    EXPECT_EQ(comment.getCapabilities(), 0u);
    Parameter* text = comment.getParameter(GizmolComment::CommentParameter);
    EXPECT_EQ(text->getName(), "Comment: ");
    EXPECT_EQ(text->getType(), ParameterType::String);
    EXPECT_EQ(text->getWidget(), ParameterWidget::TextArea);
    EXPECT_FALSE(text->isLinkable());
    EXPECT_TRUE(text->isExportable());
    std::vector<Parameter*> linkable;
    // The list comes back empty even though the processing-mode parameter -2 exists.
    comment.getLinkableParameters(linkable);
    EXPECT_TRUE(linkable.empty());  // not even the processing mode
}

TEST(GizmolComment, IgnoresEveryParameterChange) {
    TestGraph graph(block);
    GizmolComment& comment = graph.add<GizmolComment>();
    ASSERT_NE(comment.getParameter(-2), nullptr);
    // Mute is written and notified, yet the mode stays Process.
    comment.setParameterInt(-2, static_cast<int>(ProcessingMode::Mute));
    comment.notifyParameterChanged(-2);
    EXPECT_EQ(comment.getProcessingMode(), ProcessingMode::Process);
}

}  // namespace
}  // namespace sarnox
