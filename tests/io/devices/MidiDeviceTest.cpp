// Tests of the MIDI device module without a MIDI system: its shape per kind, its row, and ports that did not open.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DeviceManager.h"
#include "engine/DeviceTestFixtures.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "io/devices/MidiDevice.h"
#include "io/devices/MidiPort.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

/// MIDI rows of ports that no MIDI system offers: every port the modules open
/// stays closed.
class MidiDeviceTest : public ::testing::Test {
protected:
    // The DSP settings are reset and the manager is released before it is rebuilt, so each test
    // starts from a fresh manager with no audio devices and two MIDI rows.
    void SetUp() override {
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        DeviceManager::release();
        DeviceManager& manager = DeviceManager::instance();
        manager.setAudioDeviceSource(std::make_unique<test::ListedDeviceSource>(std::vector<test::ListedDevice>{}));
        // Row 0 is the entry named "Synth" and row 1 the entry named "Keys"; the first test's
        // expected names "Synth(out)" and "Keys(in)" come from these entries.
        manager.setMidiPortTable(std::make_unique<test::ListedMidiPorts>(
            2,
            std::vector<std::optional<MidiPortEntry>>{MidiPortEntry{"Synth", false, true},
                                                      MidiPortEntry{"Keys", true, false}},
            std::make_shared<int>(-1)));
        // init comes after both sources are set, so the rows it builds come from this table.
        manager.init();
    }
    // Releasing here too keeps one test's rows and modules from reaching the next test.
    void TearDown() override { DeviceManager::release(); }
};

TEST_F(MidiDeviceTest, EachKindHasItsChannelsAndOnlyAnInputHasControllerParameters) {
    struct Case {
        const char* typeId;
        const char* name;
        int row;
        int inputs;
        int outputs;
        DeviceKind kind;
        std::uint32_t midiIn;
        std::uint32_t midiOut;
        std::size_t parameters;
    };
    // Each case gives the constructor arguments and what the module should report: the output
    // module on row 0 has one MIDI input and no parameters, and the input module on row 1 has one
    // MIDI output and 128 parameters.
    const std::vector<Case> cases = {
        {"MidiOutput_0", "Synth(out)", 0, 0, 1, DeviceKind::Output, 1, 0, 0},
        {"MidiInput_0", "Keys(in)", 1, 1, 0, DeviceKind::Input, 0, 1, 128},
    };
    for (const Case& c : cases) {
        // Both cases run in one test, so the trace names the case that failed.
        SCOPED_TRACE(c.typeId);
        test::TestGraph graph;
        MidiDevice& device = graph.add<MidiDevice>(c.typeId, c.row, c.inputs, c.outputs, c.kind, false);
        EXPECT_EQ(device.getType(), c.typeId);
        EXPECT_EQ(device.getNamePrefix(), c.typeId);
        EXPECT_EQ(device.getName(), c.name);
        EXPECT_EQ(device.getDeviceIndex(), c.row);
        EXPECT_EQ(device.getDeviceKind(), c.kind);
        EXPECT_EQ(device.getChannelCounts().midiIn, c.midiIn);
        EXPECT_EQ(device.getChannelCounts().midiOut, c.midiOut);
        // Neither kind has sample channels, only MIDI.
        EXPECT_EQ(device.getChannelCounts().sampleIn + device.getChannelCounts().sampleOut, 0u);
        EXPECT_EQ(device.getGuiKind(), GuiKind::None);
        EXPECT_EQ(device.getCapabilities(), 0u);
        std::vector<Parameter*> parameters;  // what links and learn offer: no processing mode
        device.getLinkableParameters(parameters);
        EXPECT_EQ(parameters.size(), c.parameters);
        // Checked only when the module has parameters; the parameter at index 7 carries controller
        // number 7 in its name.
        if (c.parameters) EXPECT_EQ(device.getParameter(7)->getName(), "CC_007 Channel Volume");
    }
}

TEST_F(MidiDeviceTest, APortThatDidNotOpenLeavesTheModuleWorkingWithNothingToReadOrSend) {
    test::TestGraph graph;
    MidiDevice& synth = graph.add<MidiDevice>("MidiOutput_0", 0, 0, 1, DeviceKind::Output, false);
    MidiDevice& keys = graph.add<MidiDevice>("MidiInput_0", 1, 1, 0, DeviceKind::Input, false);
    // The module holds a port object even though the port did not open, so the checks below can
    // call through it.
    ASSERT_NE(synth.port(), nullptr);
    EXPECT_FALSE(synth.port()->isOpen());
    EXPECT_FALSE(keys.port()->isOpen());
    EXPECT_TRUE(keys.port()->isInput());

    // Playing works on a closed port: the module reports playing, but its port does not start and
    // a send returns false.
    synth.play();
    keys.play();
    EXPECT_TRUE(synth.isPlaying());
    EXPECT_FALSE(synth.port()->started()) << "an inert port does not start";
    EXPECT_FALSE(synth.port()->send(MidiPort::Message{0x90, 60, 100, 0}));

    // A source with one MIDI output feeds a note-on to the output module, and the tick must pass
    // over it without a working port.
    test::ProbeGizmol& source = graph.add<test::ProbeGizmol>(test::midiCounts(0, 1));
    graph.link(source, 0, synth, 0);
    source.emit() = {test::noteOn(60)};
    synth.tick(0);

    // The list is reserved before the pull, and the input module with a closed port must leave it
    // empty.
    MidiEventList events;
    events.reserve(16);
    graph.pull(keys, 0, 0, nullptr, &events);
    EXPECT_TRUE(events.empty());

    synth.stop();
    keys.stop();
    EXPECT_FALSE(synth.isPlaying());
    // Closing a port that is already closed must change nothing.
    synth.port()->close();
    synth.port()->close();  // twice: harmless
}

TEST_F(MidiDeviceTest, PlacingTakesTheRowAndOnlyTheModuleHoldingItGivesItBack) {
    DeviceManager& manager = DeviceManager::instance();
    // Both modules name row 0, and only the one passed to addedToLayout takes it.
    auto placed = std::make_unique<MidiDevice>("MidiOutput_0", 0, 0, 1, DeviceKind::Output, false);
    auto spare = std::make_unique<MidiDevice>("MidiOutput_0", 0, 0, 1, DeviceKind::Output, false);
    ASSERT_TRUE(placed->init());
    ASSERT_TRUE(spare->init());
    placed->addedToLayout();
    EXPECT_FALSE(manager.midiDevice(0).free);
    EXPECT_EQ(manager.midiDevice(0).module, static_cast<DeviceModule*>(placed.get()));

    // Destroying a module that never took the row must not free the row that another module holds.
    spare.reset();  // made but never placed
    EXPECT_FALSE(manager.midiDevice(0).free) << "the placed module still uses the row";
    EXPECT_EQ(manager.midiDevice(0).module, static_cast<DeviceModule*>(placed.get()));

    // Removal frees the row; adding the module again and then destroying it also frees the row and
    // clears the module pointer, so destruction alone gives the row back.
    placed->removedFromLayout();
    EXPECT_TRUE(manager.midiDevice(0).free);
    placed->addedToLayout();
    placed.reset();
    EXPECT_TRUE(manager.midiDevice(0).free);
    EXPECT_EQ(manager.midiDevice(0).module, nullptr);
}

TEST_F(MidiDeviceTest, ProcessingStartsAndStopsPlacedModulesAndOneMadeWhileRunningPlaysAtOnce) {
    DeviceManager& manager = DeviceManager::instance();
    test::TestGraph graph;
    MidiDevice& keys = graph.add<MidiDevice>("MidiInput_0", 1, 1, 0, DeviceKind::Input, false);
    // Placing alone does not start playback; the manager's start plays the placed module.
    keys.addedToLayout();
    EXPECT_FALSE(keys.isPlaying());
    ASSERT_TRUE(manager.start());
    EXPECT_TRUE(keys.isPlaying());

    // A module made while the manager runs plays at once, even before it is placed.
    MidiDevice& synth = graph.add<MidiDevice>("MidiOutput_0", 0, 0, 1, DeviceKind::Output, false);
    EXPECT_TRUE(synth.isPlaying()) << "initialised while processing runs";
    synth.addedToLayout();
    // Stop reaches both modules, including the one placed after start.
    manager.stop();
    EXPECT_FALSE(keys.isPlaying());
    EXPECT_FALSE(synth.isPlaying());
}

TEST_F(MidiDeviceTest, LearningFromAnOutputModuleNeverCompletes) {
    test::TestGraph graph;
    MidiDevice& synth = graph.add<MidiDevice>("MidiOutput_0", 0, 0, 1, DeviceKind::Output, false);
    test::ProbeGizmol& source = graph.add<test::ProbeGizmol>(test::midiCounts(0, 1));
    graph.link(source, 0, synth, 0);
    Parameter* learned = nullptr;
    // Nothing is learned before any message arrives.
    EXPECT_FALSE(synth.pollLearnedParameter(learned));
    // A controller message that reaches an output module still completes no learn, and the module
    // keeps reporting learning until cancelLearn ends it.
    source.emit() = {test::controller(7, 100)};
    synth.tick(0);
    EXPECT_FALSE(synth.pollLearnedParameter(learned));
    EXPECT_TRUE(synth.isLearning());
    synth.cancelLearn();
    EXPECT_FALSE(synth.isLearning());
}

}  // namespace
}  // namespace sarnox
