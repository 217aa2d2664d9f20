// The switcher selected from two threads at once, and modulated parameters whose reactions go to the GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "modules/AudioMonitor.h"
#include "modules/AudioSwitcher.h"
#include "modules/Constant.h"
#include "modules/GizmolValueList.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/ParameterModulator.h"
#include "support/BlockThread.h"
#include "support/ProbeGizmol.h"

namespace sarnox {
namespace {

using test::block;
using test::BlockThread;
using test::ProbeGizmol;
using test::ScriptedSource;
using test::TestGraph;

/// How many outputs the switcher's mode parameters leave processing, and whether the one is the active output.
bool exactlyTheActiveOutputProcesses(const AudioSwitcher& switcher) {
    int processing = 0;
    int which = -1;
    for (int k = 0; k < AudioSwitcher::outputCount; ++k) {
        float mode = -1.0f;
        switcher.getParameter(AudioSwitcher::modeParameterId(k))->getFloat(mode);
        if (mode == 0.0f) {
            ++processing;
            which = k;
        }
    }
    return processing == 1 && which == switcher.getActiveOutput();
}

TEST(RoutingModulesThreadTest, SelectionsFromBothThreadsLeaveExactlyOneOutputProcessing) {
    TestGraph graph(block);
    ChannelCounts counts;
    counts.sampleOut = 1;
    counts.midiOut = 1;
    ProbeGizmol& probe = graph.add<ProbeGizmol>(counts);
    AudioSwitcher& switcher = graph.add<AudioSwitcher>();
    graph.link(probe, 0, switcher, 0);
    graph.link(probe, 1, switcher, 1);
    probe.emit().reserve(4);

    std::atomic<int> broken{0};
    BlockThread processing(block, [&](std::int64_t timeSamples) {
        // A program change every block, then the check the block itself can make.
        MidiEvent change;
        change.status = 0xC3;
        change.data1 = static_cast<std::uint8_t>((timeSamples / block) % 16);
        probe.emit().assign(1, change);
        float* out = nullptr;
        switcher.getOutputBuffer(0, timeSamples, &out, nullptr, nullptr, nullptr);
        if (!exactlyTheActiveOutputProcesses(switcher)) broken.fetch_add(1);
    });

    for (int round = 0; round < 300; ++round) {
        if (round % 2 == 0) {
            test::setAndNotify(switcher, AudioSwitcher::ActiveOutputParameter, static_cast<float>(round % 19));
        } else {
            test::setAndNotify(switcher, AudioSwitcher::modeParameterId(round % 16), 0.0f);
        }
        EngineLockGuard guard;
        if (!exactlyTheActiveOutputProcesses(switcher)) broken.fetch_add(1);
    }
    processing.waitForBlocks(20);
    processing.stop();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_TRUE(exactlyTheActiveOutputProcesses(switcher));
}

TEST(RoutingModulesThreadTest, ModulatedConstantAndValueListAreRenamedAndParsedOnTheGuiThread) {
    TestGraph graph(block);
    ScriptedSource& source = graph.add<ScriptedSource>(1);
    ParameterModulator& modulator = graph.add<ParameterModulator>();
    Constant& constant = graph.add<Constant>();
    GizmolValueList& list = graph.add<GizmolValueList>();
    graph.link(source, 0, modulator, 0);
    modulator.addLink(ParameterModulator::ModulationParameter, constant.getParameter(Constant::ValueParameter));
    std::vector<float> ramp(16 * block);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i / block);
    source.play(0, ramp, 99.0f);

    std::atomic<int> blocks{0};
    BlockThread processing(block, [&](std::int64_t timeSamples) {
        modulator.tick(timeSamples);
        const int n = blocks.fetch_add(1);
        if (n < 40) {  // a text driven from the processing thread, as an exported parameter would
            list.setParameterString(GizmolValueList::ValuesParameter, std::to_string(n) + ";1");
            list.notifyParameterChanged(GizmolValueList::ValuesParameter);
        }
    });
    // The GUI thread goes idle again and again while the blocks run.
    while (processing.blocks() < 60) {
        GuiIdleGenerator::instance().idle();
        const std::string name = constant.getName();  // only this thread renames
        EXPECT_TRUE(name.empty() || name.find('.') != std::string::npos) << name;
    }
    processing.stop();
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(constant.getValue(), 99.0f);
    EXPECT_EQ(constant.getName(), "99.000000");
    EngineLockGuard guard;
    EXPECT_EQ(list.getValues(), (std::vector<float>{39.0f, 1.0f}));
}

TEST(RoutingModulesThreadTest, TheMonitorsTextIsBuiltOnTheGuiThreadWhileBlocksTick) {
    TestGraph graph(block);
    ScriptedSource& source = graph.add<ScriptedSource>(1);
    AudioMonitor& monitor = graph.add<AudioMonitor>();
    graph.link(source, 0, monitor, 0);
    source.hold(0, 0.5f);

    // Every block starts at a multiple of 4096 here, so every block logs a line.
    BlockThread processing(block, [&](std::int64_t timeSamples) { monitor.tick(timeSamples * 64); });
    int published = 0;
    std::string last;
    while (processing.blocks() < 200) {
        GuiIdleGenerator::instance().idle();
        std::string text;
        monitor.getParameter(AudioMonitor::AudioActivityParameter)->getString(text);
        if (text != last) ++published;
        last = text;
    }
    processing.stop();
    GuiIdleGenerator::instance().idle();
    EXPECT_GE(published, 1);  // a line every block: the log is complete every ten
    EXPECT_EQ(monitor.getSummaryText(), AudioMonitor::summaryText(0.0f, 0.5f, false));
}

}  // namespace
}  // namespace sarnox
