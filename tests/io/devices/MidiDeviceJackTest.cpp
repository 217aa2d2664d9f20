// Tests of the MIDI ports and the MIDI device module against a running JACK server: the test's own ports talk to the program's.
#include <gtest/gtest.h>

#include <RtMidi.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/DeviceManager.h"
#include "engine/DeviceTestFixtures.h"
#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "factory/MidiDeviceFactory.h"
#include "io/devices/MidiDevice.h"
#include "io/devices/MidiPort.h"
#include "io/devices/SystemMidiPortTable.h"
#include "platform/MidiSystem.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using Bytes = std::vector<unsigned char>;

/// Waits up to five seconds for a condition.
template <typename Condition>
bool eventually(Condition condition) {
    // The condition is evaluated before the deadline is tested, so it runs at least once even when
    // it takes the full five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// The test's own JACK MIDI ports, opened before the program lists the ports:
/// "probe in" receives what the program's output port sends, "probe out" sends
/// into the program's input port. The names carry the process id, since tests
/// run side by side on one server.
class MidiDeviceJackTest : public ::testing::Test {
protected:
    // The probe ports are opened before the manager is built and initialised, so its system port
    // table already lists them.
    void SetUp() override {
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        MidiSystem::setApi(MidiApi::JackMidi);
        const std::string tag = std::to_string(::getpid());
        probeInName_ = "probe in " + tag;
        probeOutName_ = "probe out " + tag;
        probeIn_ = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, "GizmolProbe");
        // RtMidi then ignores neither system-exclusive, timing nor active-sensing messages, so the
        // probe receives clock bytes and any other messages the program sends.
        probeIn_->ignoreTypes(false, false, false);
        probeIn_->openVirtualPort(probeInName_);
        probeOut_ = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "GizmolProbe");
        probeOut_->openVirtualPort(probeOutName_);

        // Rebuilding the manager after setApi makes it list ports through JACK.
        DeviceManager::release();
        DeviceManager& manager = DeviceManager::instance();
        // An empty audio device list leaves only MIDI devices for these tests.
        manager.setAudioDeviceSource(std::make_unique<test::ListedDeviceSource>(std::vector<test::ListedDevice>{}));
        manager.setMidiPortTable(std::make_unique<SystemMidiPortTable>());
        manager.init();
    }

    // The manager is released first so the program's ports close before the probe ports they talk
    // to; the API is then set back to the ALSA sequencer for later tests.
    void TearDown() override {
        DeviceManager::release();
        probeIn_.reset();
        probeOut_.reset();
        MidiSystem::setApi(MidiApi::AlsaSequencer);
    }

    /// The MIDI row whose name ends in `suffix` and holds `portName`; -1 when none.
    static int rowOf(const std::string& portName, const std::string& suffix) {
        DeviceManager& manager = DeviceManager::instance();
        for (int row = 0; row < manager.midiDeviceCount(); ++row) {
            const std::string name = manager.midiDevice(row).displayName;
            // Matches any name that contains the port name and ends with the suffix; for example,
            // a name holding "probe in 1234" that ends in "(out)". The size check keeps compare
            // from starting before the name's first character.
            if (name.find(portName) != std::string::npos && name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                return row;
        }
        return -1;
    }

    /// The factory's module for a row, initialised and placed in the graph.
    MidiDevice& place(test::TestGraph& graph, int row) {
        // Looks up the catalog record whose display name equals the row's; a module that is not a
        // MidiDevice ends the search as a failure.
        MidiDeviceFactory factory;
        for (const CatalogRecord& record : factory.catalog()) {
            if (record.displayName != DeviceManager::instance().midiDevice(row).displayName) continue;
            std::unique_ptr<Gizmol> module = factory.create(record.typeId);
            auto* device = dynamic_cast<MidiDevice*>(module.get());
            if (!device) break;
            // The graph takes ownership, so the returned reference stays valid while the graph
            // lives.
            graph.adopt(std::move(module));
            device->addedToLayout();
            return *device;
        }
        // A reference must be returned, so after recording the failure the test body is ended by
        // the exception, which gtest reports.
        ADD_FAILURE() << "no module for row " << row;
        throw std::runtime_error("no module");
    }

    void sendFromProbe(const Bytes& bytes) { probeOut_->sendMessage(&bytes); }

    /// The messages the probe received until `count` arrived (or five seconds passed).
    std::vector<Bytes> receiveAtProbe(std::size_t count) {
        // Each poll drains every waiting message, so more than `count` can come back; on timeout
        // the partial list is returned and the caller checks its size.
        std::vector<Bytes> messages;
        eventually([&] {
            Bytes message;
            while (probeIn_->getMessage(&message), !message.empty()) messages.push_back(message);
            return messages.size() >= count;
        });
        return messages;
    }

    /// One pull of the input module's MIDI output as a block at `time`.
    static MidiEventList pullBlock(test::TestGraph& graph, MidiDevice& device, std::int64_t time) {
        MidiEventList events;
        events.reserve(64);  // a block appends only into room already there
        graph.pull(device, 0, time, nullptr, &events);
        return events;
    }

    std::string probeInName_;
    std::string probeOutName_;
    std::unique_ptr<RtMidiIn> probeIn_;
    std::unique_ptr<RtMidiOut> probeOut_;
};

TEST_F(MidiDeviceJackTest, OutputPortsComeFirstThenInputPortsWithTheirDirectionInTheName) {
    SystemMidiPortTable table;
    ASSERT_GE(table.midiDeviceCount(), 2);
    // The entries are read once; ports of other programs may come and go meanwhile.
    int count = 0;
    while (count < MidiPortTable::maxEntries && table.deviceEntry(count)) ++count;
    int lastOutput = -1;
    // Starting at count means a table with no input port leaves firstInput past every output.
    int firstInput = count;
    bool sawProbeIn = false;
    bool sawProbeOut = false;
    for (int i = 0; i < count; ++i) {
        const std::optional<MidiPortEntry> entry = table.deviceEntry(i);
        EXPECT_NE(entry->isInput, entry->isOutput) << entry->name;
        if (entry->isOutput) lastOutput = i;
        if (entry->isInput && firstInput == count) firstInput = i;
        // The program sends to the probe's input port and receives from its output port.
        if (entry->name.find(probeInName_) != std::string::npos) sawProbeIn = entry->isOutput;
        if (entry->name.find(probeOutName_) != std::string::npos) sawProbeOut = entry->isInput;
    }
    // Entries output, output, input, input give lastOutput 1 and firstInput 2.
    EXPECT_LT(lastOutput, firstInput);
    EXPECT_TRUE(sawProbeIn);
    EXPECT_TRUE(sawProbeOut);
    // Indices outside 0 to maxEntries - 1 give no entry, on either side.
    EXPECT_FALSE(table.deviceEntry(-1));
    EXPECT_FALSE(table.deviceEntry(MidiPortTable::maxEntries));

    EXPECT_GE(rowOf(probeInName_, "(out)"), 0);
    EXPECT_GE(rowOf(probeOutName_, "(in)"), 0);
}

// Fourteen messages are sent, but system-exclusive and active sensing never arrive, so 12 wait; a
// block takes at most 10, at offsets 0 to 9 whatever their arrival times.
TEST_F(MidiDeviceJackTest, AnInputModuleTakesTenMessagesPerBlockAndSetsItsControllers) {
    test::TestGraph graph(256);
    const int row = rowOf(probeOutName_, "(in)");
    ASSERT_GE(row, 0);
    MidiDevice& keys = place(graph, row);
    EXPECT_EQ(keys.getDeviceKind(), DeviceKind::Input);
    EXPECT_EQ(keys.getName(), DeviceManager::instance().midiDevice(row).displayName);
    ASSERT_TRUE(keys.port() && keys.port()->isOpen());
    keys.play();

    Parameter* learned = nullptr;
    EXPECT_FALSE(keys.pollLearnedParameter(learned)) << "starts a learn";
    sendFromProbe({0xB0, 7, 127});  // first of the block: learned
    sendFromProbe({0x90, 0x3C, 0x64});
    sendFromProbe({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});  // system-exclusive: never arrives
    sendFromProbe({0xFE});                                // active sensing: never arrives
    sendFromProbe({0xF8});                                // clock
    sendFromProbe({0xFA});                                // start
    sendFromProbe({0xF2, 0x10, 0x02});                    // song position
    for (int n = 0; n < 6; ++n) sendFromProbe({0x80, static_cast<unsigned char>(n), 0});
    sendFromProbe({0xB1, 10, 0});
    // 1 + 1 + 1 + 1 + 1 + 1 + 1 + 6 + 1 = 14 sent, minus the two dropped, gives 12.
    ASSERT_TRUE(eventually([&] { return keys.port()->waitingCount() == 12; })) << keys.port()->waitingCount();

    const MidiEventList first = pullBlock(graph, keys, 0);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(test::offsetsOf(first), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Index 1 is the note-on, since the controller message sent first holds index 0.
    EXPECT_EQ(first[1].status, 0x90);
    EXPECT_EQ(first[1].data1, 0x3C);
    EXPECT_EQ(first[1].data2, 0x64);
    EXPECT_EQ(first[2].status, 0xF8);
    EXPECT_EQ(first[3].status, 0xFA);
    EXPECT_EQ(first[4].status, 0xF2);
    EXPECT_EQ(first[4].data1, 0x10);
    EXPECT_EQ(first[4].data2, 0x02);
    EXPECT_EQ(first[1].position, 0u);
    EXPECT_LE(first[0].timeStamp, first[9].timeStamp);
    EXPECT_LT(first[9].timeStamp, 5000u) << "milliseconds since the input started";

    float volume = 0.0f;
    // Controller 7 at value 127 reads back as 1.0 on parameter 7.
    keys.getParameter(7)->getFloat(volume);
    EXPECT_FLOAT_EQ(volume, 1.0f);
    ASSERT_TRUE(keys.pollLearnedParameter(learned));
    EXPECT_EQ(learned, keys.getParameter(7));

    // The first block took the controller message, note-on, clock, start, song position and
    // note-offs 0 to 4; that leaves note-off 5 and the 0xB1 message for this one.
    const MidiEventList second = pullBlock(graph, keys, 256);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(test::offsetsOf(second), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(second[0].status, 0x80);
    EXPECT_EQ(second[0].data1, 5);
    EXPECT_EQ(second[1].status, 0xB1);
    // Controller 10 at value 0 reads back as 0.0, though it came on 0xB1 rather than 0xB0.
    keys.getParameter(10)->getFloat(volume);
    EXPECT_FLOAT_EQ(volume, 0.0f);
    // Both blocks together used all 12 waiting messages.
    EXPECT_TRUE(pullBlock(graph, keys, 512).empty());
}

TEST_F(MidiDeviceJackTest, StoppingAnInputEmptiesItsRingAndNothingArrivesUntilItPlaysAgain) {
    test::TestGraph graph(256);
    MidiDevice& keys = place(graph, rowOf(probeOutName_, "(in)"));
    sendFromProbe({0x90, 1, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Before play the port keeps nothing it receives.
    EXPECT_EQ(keys.port()->waitingCount(), 0u) << "not started: nothing is kept";

    keys.play();
    EXPECT_TRUE(keys.isPlaying());
    sendFromProbe({0x90, 2, 1});
    ASSERT_TRUE(eventually([&] { return keys.port()->waitingCount() == 1; }));
    // Stopping discards what waits, and what arrives afterwards is not kept either.
    keys.stop();
    EXPECT_FALSE(keys.isPlaying());
    EXPECT_EQ(keys.port()->waitingCount(), 0u);
    sendFromProbe({0x90, 3, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(keys.port()->waitingCount(), 0u);

    // The device manager plays it with processing.
    ASSERT_TRUE(DeviceManager::instance().start());
    // Starting the manager plays the device, so messages are kept again.
    sendFromProbe({0x90, 4, 1});
    ASSERT_TRUE(eventually([&] { return keys.port()->waitingCount() == 1; }));
    // Stopping the manager stops the device, which empties its ring again.
    DeviceManager::instance().stop();
    EXPECT_EQ(keys.port()->waitingCount(), 0u);
    EXPECT_FALSE(keys.isPlaying());
}

TEST_F(MidiDeviceJackTest, AnOutputModuleSendsABlockInOffsetOrderAtItsTickAndResetSilences) {
    test::TestGraph graph(256);
    const int row = rowOf(probeInName_, "(out)");
    ASSERT_GE(row, 0);
    MidiDevice& synth = place(graph, row);
    EXPECT_EQ(synth.getDeviceKind(), DeviceKind::Output);
    ASSERT_TRUE(synth.port() && synth.port()->isOpen());
    test::ProbeGizmol& source = graph.add<test::ProbeGizmol>(test::midiCounts(0, 1));
    graph.link(source, 0, synth, 0);
    synth.play();

    // This note-on leaves last, after the clock at offset 40; detune adds no pitch bend.
    MidiEvent detuned = test::noteOn(60, 100, 200);
    detuned.detune = 25.0f;
    MidiEvent stray;  // no status byte: never sent
    stray.data1 = 0x40;
    stray.sampleOffset = 20;
    MidiEvent program;
    program.status = 0xC2;
    // 0x85 & 0x7F = 0x05, which is the byte the probe receives.
    program.data1 = 0x85;  // a data byte keeps its low 7 bits
    program.sampleOffset = 30;
    MidiEvent clock;
    clock.status = 0xF8;
    clock.sampleOffset = 40;
    // Sorted by offset, the sends are note-off at 10, program change at 30, clock at 40 and then
    // the note-on; the stray event at 20 is dropped, which leaves four.
    source.emit() = {detuned, test::noteOff(60, 10), stray, program, clock};
    {
        BlockLockGuard block;
        synth.tick(0);
    }
    const std::vector<Bytes> sent = receiveAtProbe(4);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], (Bytes{0x80, 60, 64})) << "offset 10 leaves first";
    EXPECT_EQ(sent[1], (Bytes{0xC2, 0x05})) << "program change: two bytes";
    EXPECT_EQ(sent[2], (Bytes{0xF8})) << "clock: one byte";
    EXPECT_EQ(sent[3], (Bytes{0x90, 60, 100})) << "a plain note-on: no pitch bend for the detune";

    // Stopping sends two messages on each of 16 channels, control 123 and then control 64, both
    // with value 0; on channel 3 that is 0xB3 123 0 followed by 0xB3 64 0, making 32 in all.
    synth.stop();
    const std::vector<Bytes> reset = receiveAtProbe(32);
    ASSERT_EQ(reset.size(), 32u);
    for (unsigned char channel = 0; channel < 16; ++channel) {
        EXPECT_EQ(reset[2 * channel], (Bytes{static_cast<unsigned char>(0xB0 | channel), 123, 0}));
        EXPECT_EQ(reset[2 * channel + 1], (Bytes{static_cast<unsigned char>(0xB0 | channel), 64, 0}));
    }
}

TEST_F(MidiDeviceJackTest, DeletingAnOutputModuleLeavesTheClockBeforeItsPortCloses) {
    test::TestGraph graph(256);
    MidiDevice& synth = place(graph, rowOf(probeInName_, "(out)"));
    test::ProbeGizmol& source = graph.add<test::ProbeGizmol>(test::midiCounts(0, 1));
    graph.link(source, 0, synth, 0);
    source.emit() = {test::noteOn(64)};
    // With no audio device listed, the system timer ticks the clock, so a note reaches the probe
    // without any manual tick.
    ASSERT_TRUE(DeviceManager::instance().start());  // the system timer ticks the clock
    ASSERT_FALSE(receiveAtProbe(1).empty());
    // remove hands back ownership and reset destroys the module while the timer still runs; its
    // row must then read as free, which shows that its port was released.
    graph.remove(synth).reset();
    EXPECT_TRUE(DeviceManager::instance().midiDevice(rowOf(probeInName_, "(out)")).free);
    DeviceManager::instance().stop();
}

}  // namespace
}  // namespace sarnox
