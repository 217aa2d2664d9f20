// The mixer device module against the test mixer library built in the tree.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "engine/SyncSource.h"
#include "factory/RewireDeviceFactory.h"
#include "io/devices/RewireDevice.h"
#include "io/devices/RewireManager.h"
#include "platform/AppConfig.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"
#include "support/RecordingNotifier.h"
#include "support/TestGraph.h"
#include "support/TestMixerControls.h"

namespace sarnox {
namespace {

using test::TestMixerDriveRecord;

// The block size in frames: the graph is built with it, each drive is expected to render it, and
// pullBlock steps the time by it.
constexpr int kRewireBlock = 128;
// The graph's sample rate; it is the 48000 in kTicksPerBlock's formula.
constexpr int kRate = 48000;
/// Ticks one block advances at 120 beats per minute: 128 × 15360 × 120000 / (48000 × 60000).
constexpr double kTicksPerBlock = 81.92;

// requestedChannels packs one bit per channel into 32-bit words: channel 35 reads word 1, bit 3.
bool requested(const TestMixerDriveRecord& record, int channel) {
    return (record.requestedChannels[channel / 32] >> (channel % 32)) & 1u;
}

/// A tempo source of the test's own.
class FixedSource : public SyncSource {
public:
    // Its owner id is a fixed string, so the device can follow it as a tempo source without any
    // other module.
    FixedSource() { setName("Fixed"); }
    const std::string& getOwnerId() const override { return id_; }

private:
    std::string id_ = "fixed";
};

class RewireDeviceTest : public ::testing::Test {
protected:
    // Every test needs the test mixer library; the graph is built with the 128-frame block and the
    // 48000 rate, and stored channel keys are deleted so an earlier test cannot change the channel
    // counts.
    void SetUp() override {
        ASSERT_TRUE(controls.loaded());
        graph.emplace(kRewireBlock, 512, 2, kRate);
        AppConfig::instance().deleteGroup("/ReWireDevices");
    }
    void TearDown() override {
        // The graph is reset first, so its modules are destroyed while the host still exists; only
        // after that is the host stopped and released.
        graph.reset();
        if (RewireManager* host = RewireManager::existingInstance()) host->stop();
        RewireManager::release();
        AppConfig::instance().deleteGroup("/ReWireDevices");
    }

    // Points the host at the in-tree test library and starts it; tests add their devices to
    // controls before calling this.
    RewireManager& startHost() {
        RewireManager& host = RewireManager::instance();
        host.setLibraryFolder(test::testMixerFolder());
        host.setExitSleep(std::chrono::milliseconds(0));
        host.start();
        return host;
    }

    /// The device of the type made through the factory and initialised in the graph.
    RewireDevice* place(const std::string& typeId) {
        // Returns null when the factory makes nothing for the type, and also when the module it
        // makes is not a RewireDevice.
        RewireDeviceFactory factory;
        std::unique_ptr<Gizmol> module = factory.create(typeId);
        if (!module) return nullptr;
        return dynamic_cast<RewireDevice*>(&graph->adopt(std::move(module)));
    }

    /// A sink with one sample input per output linked, so that those outputs count as linked.
    test::ProbeGizmol& linkOutputs(RewireDevice& device, std::initializer_list<int> outputs) {
        // The sink has one sample input per listed output, linked in list order: {1, 3} links
        // output 1 to input 0 and output 3 to input 1.
        auto& sink = graph->add<test::ProbeGizmol>(test::sampleCounts(static_cast<std::uint32_t>(outputs.size()), 0));
        std::uint16_t input = 0;
        for (int output : outputs) graph->link(device, static_cast<std::uint16_t>(output), sink, input++);
        return sink;
    }

    /// Pulls output 0 of the device at the next block time.
    float* pullBlock(RewireDevice& device, std::uint16_t output = 0) {
        float* buffer = nullptr;
        // The time moves on after the pull, so the next pull falls in a new block.
        graph->pull(device, output, graph->time(), &buffer);
        graph->setTime(graph->time() + kRewireBlock);
        return buffer;
    }

    test::TestMixerControls controls;
    test::RecordingNotifier notifier;
    std::optional<test::TestGraph> graph;
};

TEST_F(RewireDeviceTest, OpensTheDeviceNamesItsOutputsAndDescribesItsBuses) {
    // Four channels and three buses: bus 0 with no name and one channel, bus 2 "Drums" with two,
    // and bus 5 with a 40-character name and none.
    controls.addDevice("Rack", 4);
    controls.addBus(0, "", 1);
    controls.addBus(2, "Drums", 2);
    controls.addBus(5, std::string(40, 'n').c_str(), 0);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isOpen());
    EXPECT_EQ(device->getName(), "Rack");
    EXPECT_TRUE(device->hasCapability(GizmolCapability::TempoSource | GizmolCapability::FollowsTempo));
    ASSERT_EQ(device->getOutputChannels().size(), 4u);
    EXPECT_EQ(device->getOutputChannels()[3].longName, "Channel 4");
    // The input list is empty because this test wrote no MIDIChannels key.
    EXPECT_TRUE(device->getInputChannels().empty()) << "no MIDI channel key: no MIDI";
    // Opening the device launches its panel once, and a successful open shows no message.
    EXPECT_EQ(controls.get("TestMixerPanelLaunches"), 1);
    EXPECT_TRUE(notifier.messages.empty());

    std::string text;
    ASSERT_TRUE(device->getParameter(RewireDevice::MidiInfoParameter)->getString(text));
    // Each bus gets a heading with its 1-based MIDI input number and its bus number, then one line
    // per channel; bus 5's name is cut to mixer::kNameSize characters.
    EXPECT_EQ(text,
              "----MIDI In:1 (ReWire Bus 0)----\nchn: 1 Voice 1\n"
              "----MIDI In:2 (ReWire Bus 2 Drums)----\nchn: 1 Voice 1\nchn: 2 Voice 2\n"
              "----MIDI In:3 (ReWire Bus 5 " + std::string(mixer::kNameSize, 'n') + ")----\n")
        << "a bus name without an end is cut at its array";
    // These lookups count from 0: MIDI input 1 is bus 2, and bus 5 maps to MIDI output 2.
    EXPECT_EQ(device->busOfMidiInput(1), 2);
    EXPECT_EQ(device->midiOutputOfBus(5), 2);
    EXPECT_EQ(device->midiOutputOfBus(7), 0) << "unmapped bus";
}

TEST_F(RewireDeviceTest, ChannelKeysChooseTheChannelCounts) {
    struct Case {
        long audio;
        long midi;
        std::size_t sampleOutputs;
        std::size_t midiChannels;
    };
    controls.addDevice("Big", 64);
    startHost();
    // Each case writes both keys: 2 and 3 are used as given; 0 audio gives all 64 channels and -1
    // MIDI gives none; 65 and 257 are out of range and give 64 and 0; 64 and 256 are the largest
    // values kept.
    for (const Case& c : {Case{2, 3, 2, 3}, Case{0, -1, 64, 0}, Case{65, 257, 64, 0}, Case{64, 256, 64, 256}}) {
        SCOPED_TRACE(std::to_string(c.audio) + "/" + std::to_string(c.midi));
        AppConfig::instance().writeLong("/ReWireDevices/Big/AudioChannels", c.audio);
        AppConfig::instance().writeLong("/ReWireDevices/Big/MIDIChannels", c.midi);
        RewireDevice* device = place("Big");
        ASSERT_NE(device, nullptr);
        const ChannelCounts& counts = device->getChannelCounts();
        EXPECT_EQ(counts.sampleOut, c.sampleOutputs);
        EXPECT_EQ(counts.midiIn, c.midiChannels);
        EXPECT_EQ(counts.midiOut, c.midiChannels);
        // Removing the device frees it, so the next case can place "Big" again.
        graph->remove(*device);
    }
}

TEST_F(RewireDeviceTest, OpenFailureShowsTheBoxAndTheModuleStaysClosedAndSilent) {
    controls.addDevice("Rack", 2);
    // The open call reports 5, which appears in the message text as "error:5".
    controls.set("TestMixerSetOpenDeviceResult", 5);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->isOpen());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].title, "ReWire Error");
    EXPECT_EQ(notifier.messages[0].text, "Failed to start Rack error:5");
    linkOutputs(*device, {0});
    float* out = pullBlock(*device);
    ASSERT_NE(out, nullptr);
    // A device that did not open still gives a block of zeros on a linked output.
    for (int i = 0; i < kRewireBlock; ++i) ASSERT_EQ(out[i], 0.0f);
    {
        // Neither the block tick nor the GUI idle may drive a device that did not open.
        BlockLockGuard block;
        device->tick();
    }
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(controls.drives(), 0) << "a closed device is never driven";
}

TEST_F(RewireDeviceTest, TheRenderReachesLinkedOutputsOnlyAndUnservedOnesAreSilent) {
    controls.addDevice("Rack", 4);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    // Only outputs 1 and 3 are linked; one pull of output 1 drives the device once for the whole
    // block.
    linkOutputs(*device, {1, 3});
    pullBlock(*device, 1);
    ASSERT_EQ(controls.drives(), 1);
    const TestMixerDriveRecord& record = *controls.lastDrive();
    EXPECT_EQ(record.framesToRender, kRewireBlock);
    // The record's bitmask asks only for the linked channels.
    EXPECT_FALSE(requested(record, 0));
    EXPECT_TRUE(requested(record, 1));
    EXPECT_FALSE(requested(record, 2));
    EXPECT_TRUE(requested(record, 3));
    float** outputs = device->getSampleOutputs();
    // Linked outputs carry the test library's samples, and unlinked ones are zeros.
    for (int i = 0; i < kRewireBlock; ++i) {
        ASSERT_EQ(outputs[1][i], test::testMixerSample(1, i));
        ASSERT_EQ(outputs[3][i], test::testMixerSample(3, i));
        ASSERT_EQ(outputs[0][i], 0.0f);
        ASSERT_EQ(outputs[2][i], 0.0f);
    }
    // A linked channel the device leaves out is silent, not the previous block again.
    controls.setChannelServed(3, false);
    // This pull drives again because pullBlock moved the time to a new block.
    pullBlock(*device, 1);
    ASSERT_EQ(controls.drives(), 2);
    for (int i = 0; i < kRewireBlock; ++i) {
        ASSERT_EQ(outputs[1][i], test::testMixerSample(1, i));
        ASSERT_EQ(outputs[3][i], 0.0f);
    }
}

TEST_F(RewireDeviceTest, TheTransportAdvancesWithTheTempoAndWrapsAtTheLoopEnd) {
    controls.addDevice("Rack", 2);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    // The default tempo is 120000, which the follower later reads as 120.0, and the default loop
    // ends at 983040 = 64 × 15360 ticks.
    EXPECT_EQ(device->transport().tempo, 120000);
    EXPECT_EQ(device->transport().loopEnd, 983040);

    // The next drive applies the play request: the transport is playing but still at 0.
    controls.queueEvent(mixer::kEventRequestPlay, 0, 0, 0);
    device->driveAudio(kRewireBlock);
    EXPECT_TRUE(device->transport().playing);
    EXPECT_EQ(device->transport().position, 0.0);
    device->driveAudio(kRewireBlock);
    // The drive after the request asks the device to chase and play and advances 81.92 ticks;
    // later drives only keep playing.
    EXPECT_EQ(controls.lastDrive()->playMode, mixer::kPlayModeChaseAndPlay) << "the play request's jump";
    EXPECT_NEAR(device->transport().position, kTicksPerBlock, 1e-9);
    device->driveAudio(kRewireBlock);
    EXPECT_EQ(controls.lastDrive()->playMode, mixer::kPlayModeKeepPlaying);
    // This batch starts at 81.92 ticks, which is sent rounded to 82, and the position then moves
    // on to 163.84.
    EXPECT_EQ(controls.lastDrive()->tickOfBatchStart, 82) << "the position to the nearest tick";
    EXPECT_NEAR(device->transport().position, 2 * kTicksPerBlock, 1e-9);

    // Half the tempo, half the advance.
    controls.queueEvent(mixer::kEventRequestTempo, 0, 0, 0, 60000);
    // The drive that takes the new tempo is not measured; the next one advances 40.96 ticks, half
    // of 81.92.
    device->driveAudio(kRewireBlock);
    const double before = device->transport().position;
    device->driveAudio(kRewireBlock);
    EXPECT_NEAR(device->transport().position - before, kTicksPerBlock / 2, 1e-9);

    // Loop 0 to 64 quarter notes, just before its end: the block crossing it wraps by the loop length.
    controls.queueEvent(mixer::kEventRequestTempo, 0, 0, 0, 120000);
    // A loop from 0 to 983040 with the last value switching it on, then a jump to 983000, 40 ticks
    // before the loop end.
    controls.queueEvent(mixer::kEventRequestLoop, 0, 0, 0, 0, 983040, 1);
    controls.queueEvent(mixer::kEventRequestReposition, 0, 0, 0, 983000);
    // One drive applies all three requests, leaving the position at 983000 with the loop on.
    device->driveAudio(kRewireBlock);
    EXPECT_EQ(device->transport().position, 983000.0);
    EXPECT_TRUE(device->transport().loopOn);
    device->driveAudio(kRewireBlock);
    // The next block passes the loop end and wraps back by the loop length: 983000 + 81.92 -
    // 983040 = 41.92.
    EXPECT_NEAR(device->transport().position, 983000.0 + kTicksPerBlock - 983040.0, 1e-6);
}

TEST_F(RewireDeviceTest, PlayStopAndRepositionRequestsAndThePublishedJump) {
    controls.addDevice("Rack", 2);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    // A module with no channels that follows the device's tempo and listens for the sync info it
    // publishes.
    auto& follower = graph->add<test::ProbeGizmol>(test::sampleCounts(0, 0));
    follower.setSyncSource(device);
    device->addListener(&follower);
    // Publishing is the device's tick, run under the block lock.
    auto publish = [&] {
        BlockLockGuard block;
        device->tick();
    };

    // Play and a reposition in one drive: the transport starts at the requested position.
    device->driveAudio(kRewireBlock);
    device->driveAudio(kRewireBlock);
    // Play and a reposition to 30720 = 2 × 15360 ticks arrive in the same drive.
    controls.queueEvent(mixer::kEventRequestPlay, 0, 0, 0);
    controls.queueEvent(mixer::kEventRequestReposition, 0, 0, 0, 30720);
    device->driveAudio(kRewireBlock);
    EXPECT_EQ(device->transport().position, 30720.0);
    // With a sample output linked, the device's tick publishes but does not drive, as the
    // one-drive-per-block test shows.
    linkOutputs(*device, {0});  // from here on the tick only publishes
    publish();
    ASSERT_NE(follower.getSyncInfo(), nullptr);
    EXPECT_TRUE(follower.getSyncInfo()->playing);
    EXPECT_TRUE(follower.getSyncInfo()->transportChanged);
    // 30720 ticks read as 2.0 quarter notes, and the loop end 983040 reads as 64.0.
    EXPECT_EQ(follower.getSyncInfo()->ppqPos, 2.0);
    EXPECT_EQ(follower.getSyncInfo()->tempo, 120.0);
    EXPECT_EQ(follower.getSyncInfo()->timeSigNumerator, 4);
    EXPECT_EQ(follower.getSyncInfo()->cycleEndPos, 64.0);
    device->driveAudio(kRewireBlock);
    publish();
    // transportChanged marks the reposition in the first publish only.
    EXPECT_FALSE(follower.getSyncInfo()->transportChanged) << "the jump is shown once";
    EXPECT_TRUE(follower.getSyncInfo()->playing);

    // Stop: stopped, jumped, and the next drive asks the device to stop.
    controls.queueEvent(mixer::kEventRequestStop, 0, 0, 0);
    device->driveAudio(kRewireBlock);
    EXPECT_FALSE(device->transport().playing);
    // Stop sets the jumped flag, and the stop reaches the device as the play mode of the following
    // drive.
    EXPECT_TRUE(device->transport().jumped);
    device->driveAudio(kRewireBlock);
    EXPECT_EQ(controls.lastDrive()->playMode, mixer::kPlayModeStop);

    // Requests a transport cannot use are ignored.
    controls.queueEvent(mixer::kEventRequestTempo, 0, 0, 0, 0);
    controls.queueEvent(mixer::kEventRequestSignature, 0, 0, 0, 0, 4);
    controls.queueEvent(mixer::kEventRequestSignature, 0, 0, 0, 7, 8);
    // A tempo of 0 and a 0/4 signature are ignored, while the valid 7/8 signature is applied in
    // the same drive.
    device->driveAudio(kRewireBlock);
    EXPECT_EQ(device->transport().tempo, 120000);
    EXPECT_EQ(device->transport().numerator, 7);
    EXPECT_EQ(device->transport().denominator, 8);
    // The follower lets go of the device before teardown destroys the device.
    follower.setSyncSource(nullptr);
}

TEST_F(RewireDeviceTest, FollowingATempoSourceSendsItsTransportWithDefaultsForTempoZeroAndNoSignature) {
    controls.addDevice("Rack", 2);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    // The source lives on the test's stack; the device follows it and listens for its ticks.
    FixedSource source;
    device->setSyncSource(&source);
    source.addListener(device);
    // Tempo 0 and numerator 0 stand for no tempo and no signature, so the device must put in its
    // defaults.
    SyncInfo& info = source.getOwnSyncInfo();
    info.ppqPos = 2.5;
    info.tempo = 0.0;
    info.timeSigNumerator = 0;
    info.cycleStartPos = 4.0;
    info.cycleEndPos = 8.0;
    info.cycleActive = true;
    info.playing = true;
    {
        BlockLockGuard block;
        // The source's tick, under the block lock, publishes the info that the next drive reads.
        source.tick();
    }
    device->driveAudio(kRewireBlock);
    const TestMixerDriveRecord* first = controls.lastDrive();
    // The defaults are tempo 120000 and 4/4; positions convert at 15360 ticks per quarter note, so
    // 2.5 gives 38400 and the loop from 4 to 8 gives 61440 to 122880.
    EXPECT_EQ(first->tempo, 120000);
    EXPECT_EQ(first->signatureNumerator, 4);
    EXPECT_EQ(first->signatureDenominator, 4);
    EXPECT_EQ(first->tickOfBatchStart, 38400);
    EXPECT_EQ(first->loopStart, 61440);
    EXPECT_EQ(first->loopEnd, 122880);
    EXPECT_EQ(first->loopOn, 1);
    EXPECT_EQ(first->playMode, mixer::kPlayModeChaseAndPlay) << "the slaving changed";

    // A real tempo is sent times 1000, so 90.5 gives 90500, and the 3/8 signature is sent as
    // given; the source has not changed, so the mode is keep playing.
    info.tempo = 90.5;
    info.timeSigNumerator = 3;
    info.timeSigDenominator = 8;
    device->driveAudio(kRewireBlock);
    const TestMixerDriveRecord* second = controls.lastDrive();
    EXPECT_EQ(second->tempo, 90500);
    EXPECT_EQ(second->signatureNumerator, 3);
    EXPECT_EQ(second->signatureDenominator, 8);
    EXPECT_EQ(second->playMode, mixer::kPlayModeKeepPlaying);

    info.ppqPos = 1e300;  // a source far out of range
    info.tempo = NAN;
    // Out-of-range values are clamped: the position to 2147483647, the largest 32-bit int, and a
    // NaN tempo to 0.
    device->driveAudio(kRewireBlock);
    EXPECT_EQ(controls.lastDrive()->tickOfBatchStart, 2147483647);
    EXPECT_EQ(controls.lastDrive()->tempo, 0);

    // Free running again: the device's own transport, and a chase for the change.
    device->setSyncSource(nullptr);
    // Back on its own transport, the device sends its own tempo of 120000 and, because that
    // transport is not playing, a stop.
    device->driveAudio(kRewireBlock);
    EXPECT_EQ(controls.lastDrive()->tempo, 120000);
    EXPECT_EQ(controls.lastDrive()->playMode, mixer::kPlayModeStop);
}

TEST_F(RewireDeviceTest, OneDrivePerBlockTimeFromTheTickOrThePullNeverBoth) {
    controls.addDevice("Rack", 2);
    AppConfig::instance().writeLong("/ReWireDevices/Rack/MIDIChannels", 1);
    startHost();
    DeviceManager& devices = DeviceManager::instance();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    // One block as the engine runs it: the graph time is set to the manager's sample time, the
    // device ticks under the block lock, one output may be pulled with room for MIDI, and then the
    // manager ticks.
    auto block = [&](bool pull, std::uint16_t output) {
        graph->setTime(devices.sampleTime());
        {
            BlockLockGuard lock;
            device->tick();
        }
        if (pull) {
            float* samples = nullptr;
            MidiEventList midi;
            midi.reserve(Gizmol::kMidiListCapacity);
            graph->pull(*device, output, graph->time(), &samples, &midi);
        }
        BlockLockGuard lock;
        devices.tick();
    };

    // Nothing linked: the tick drives, and a pull in the same block does not drive again.
    block(true, 0);
    EXPECT_EQ(controls.drives(), 1);
    EXPECT_EQ(controls.lastDrive()->framesToRender, kRewireBlock);
    block(false, 0);
    EXPECT_EQ(controls.drives(), 2);

    // Only the MIDI output linked: the pull drives, the tick does not.
    auto& midiSink = graph->add<test::ProbeGizmol>(test::midiCounts(1, 0));
    // Output 2 is the MIDI output, after the two sample outputs, because MIDIChannels is 1.
    const LinkDescription midiLink = graph->link(*device, 2, midiSink, 0);
    // With only MIDI linked, the pull drives and the count goes from 2 to 3, so there is one drive
    // for the block.
    block(true, 2);
    EXPECT_EQ(controls.drives(), 3);
    // The MIDI link is removed so that only the sample link below counts.
    graph->unlink(midiLink);

    // A sample output linked: the pull drives once.
    linkOutputs(*device, {0});
    // With a sample output linked, the pull drives and the tick does not, so a block without a
    // pull is not driven at all.
    block(true, 0);
    EXPECT_EQ(controls.drives(), 4);
    block(false, 0);
    EXPECT_EQ(controls.drives(), 4) << "linked but not pulled: not driven by the tick";
}

TEST_F(RewireDeviceTest, MidiGoesToTheBusesAndComesBackOnTheMappedOutputs) {
    controls.addDevice("Rack", 2);
    controls.addBus(0, "Main", 16);
    controls.addBus(2, "Drums", 16);
    // Two MIDI channels give two MIDI inputs and two outputs, mapped in order to buses 0 and 2.
    AppConfig::instance().writeLong("/ReWireDevices/Rack/MIDIChannels", 2);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);

    // Into the device: channel messages only, a note-on of velocity 0 as a note-off, offsets held to the block.
    auto event = [](std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint32_t offset) {
        MidiEvent e;
        e.status = status;
        e.data1 = data1;
        e.data2 = data2;
        e.sampleOffset = offset;
        return e;
    };
    std::vector<MidiEventList>& inputs = device->getMidiInputs();
    // A note-on with velocity 0 at offset 3 on input 0, then a clock and a control change at
    // offset 500 on input 1; offset 500 is past the 128-frame block.
    inputs[0].push_back(event(0x91, 60, 0, 3));
    inputs[1].push_back(event(0xF8, 0, 0, 4));
    inputs[1].push_back(event(0xB3, 7, 100, 500));
    device->driveAudio(kRewireBlock);
    const TestMixerDriveRecord* in = controls.lastDrive();
    // The clock is dropped because it is not a channel message, which leaves two events.
    ASSERT_EQ(in->eventCount, 2);
    EXPECT_EQ(in->eventCapacity, RewireDevice::kIncomingEventCapacity);
    EXPECT_EQ(in->events[0].kind, mixer::kEventMidi);
    EXPECT_EQ(in->events[0].bus, 0);
    EXPECT_EQ(in->events[0].channel, 1);
    // The channel goes into its own field, and value1 keeps only the upper nibble of the status:
    // 0x91 with velocity 0 becomes 0x80 on channel 1.
    EXPECT_EQ(in->events[0].value1, 0x80);
    EXPECT_EQ(in->events[0].value2, 60);
    EXPECT_EQ(in->events[0].value3, 0);
    EXPECT_EQ(in->events[0].frameOffset, 3);
    EXPECT_EQ(in->events[1].bus, 2) << "MIDI input 2 goes to the second bus in use";
    EXPECT_EQ(in->events[1].channel, 3);
    EXPECT_EQ(in->events[1].value1, 0xB0);
    // Offset 500 is clamped to the block's last frame, 127.
    EXPECT_EQ(in->events[1].frameOffset, kRewireBlock - 1);

    // At most 1000 events per drive.
    device->clearMidiInputs();
    // 1200 events on one input, of which only kIncomingEventCapacity are sent.
    for (int i = 0; i < 1200; ++i) inputs[0].push_back(event(0x90, 60, 100, 0));
    device->driveAudio(kRewireBlock);
    EXPECT_EQ(controls.lastDrive()->eventCount, RewireDevice::kIncomingEventCapacity);
    device->clearMidiInputs();

    // Back from the device.
    device->clearMidiOutputs();
    // The arguments are kind, bus, channel and frame offset, then three values.
    controls.queueEvent(mixer::kEventMidi, 2, 9, 5, 0x90, 36, 0xFF);  // a note on bus 2 at offset 5
    controls.queueEvent(mixer::kEventMidi, 7, 0, -3, 0xB0, 1, 2);      // unmapped bus, negative offset
    controls.queueEvent(mixer::kEventMidi, 0, 0, 9999, 0xE0, 0, 64);   // offset past the block
    controls.queueEvent(mixer::kEventMidi, 0, 0, 0, 0xF0, 0, 0);       // not a channel message
    controls.queueEvent(mixer::kEventIdle, 0, 0, 0, 1, 2, 3);
    device->driveAudio(kRewireBlock);
    std::vector<MidiEventList>& outputs = device->getMidiOutputs();
    // Bus 2 maps to output 1; channel 9 is added to the status, so 0x90 becomes 0x99, and the
    // value 0xFF comes back as 0x7F.
    ASSERT_EQ(outputs[1].size(), 1u);
    EXPECT_EQ(outputs[1][0].status, 0x99);
    EXPECT_EQ(outputs[1][0].data1, 36);
    EXPECT_EQ(outputs[1][0].data2, 0x7F);
    EXPECT_EQ(outputs[1][0].sampleOffset, 5u);
    // The unmapped bus 7 lands on output 0 with its offset -3 raised to 0, and offset 9999 is
    // clamped to 127; the 0xF0 message and the idle event produce nothing.
    ASSERT_EQ(outputs[0].size(), 2u);
    EXPECT_EQ(outputs[0][0].status, 0xB0);
    EXPECT_EQ(outputs[0][0].sampleOffset, 0u);
    EXPECT_EQ(outputs[0][1].status, 0xE0);
    EXPECT_EQ(outputs[0][1].sampleOffset, static_cast<std::uint32_t>(kRewireBlock - 1));

    // A device that claims more events than its buffer holds is read to the buffer's end.
    device->clearMidiOutputs();
    controls.queueEvent(mixer::kEventMidi, 0, 0, 0, 0x90, 1, 1);
    // The device reports 100000 events while its buffer has 16 entries; only those entries are
    // read, and the one real event comes back.
    controls.set("TestMixerSetReportedEventCount", 100000);
    device->driveAudio(kRewireBlock);
    EXPECT_EQ(controls.lastDrive()->outputCapacity, 16);
    EXPECT_EQ(outputs[0].size(), 1u);
}

TEST_F(RewireDeviceTest, ChangedBusesAreDescribedOnTheGuiThreadAtTheNextIdle) {
    controls.addDevice("Rack", 2);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    // Describing the buses once on opening accounts for the first info call.
    EXPECT_EQ(controls.get("TestMixerEventInfoCalls"), 1);
    controls.addBus(3, "Keys", 0);
    // The info-changed event arrives inside a block, and the bus list is not asked for there.
    controls.queueEvent(mixer::kEventInfoChanged, 0, 0, 0);
    linkOutputs(*device, {0});
    pullBlock(*device);
    EXPECT_EQ(controls.get("TestMixerEventInfoCalls"), 1) << "not asked inside the block";
    device->resetState();  // processing: the idle only describes
    // At the GUI idle the device asks again and describes the new bus list, which now holds only
    // bus 3, with no channels.
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(controls.get("TestMixerEventInfoCalls"), 2);
    std::string text;
    device->getParameter(RewireDevice::MidiInfoParameter)->getString(text);
    EXPECT_EQ(text, "----MIDI In:1 (ReWire Bus 3 Keys)----\n");
    EXPECT_EQ(device->busOfMidiInput(0), 3);
}

TEST_F(RewireDeviceTest, StopDriveThenTheGuiIdleDrivesUntilProcessingStartsAgain) {
    controls.addDevice("Rack", 2);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    // A newly placed device is not processing, so the GUI idle drives it for one block.
    EXPECT_FALSE(device->isProcessing());
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(controls.drives(), 1) << "idle drives while processing is off";
    EXPECT_EQ(controls.lastDrive()->framesToRender, kRewireBlock);

    // resetState marks the device as processing, and from then on the idle leaves driving to the
    // engine.
    device->resetState();
    EXPECT_TRUE(device->isProcessing());
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(controls.drives(), 1) << "processing: the engine drives";
    // Play is requested and two drives move the position past 0, so the stop drive's reset shows.
    controls.queueEvent(mixer::kEventRequestPlay, 0, 0, 0);
    device->driveAudio(kRewireBlock);
    device->driveAudio(kRewireBlock);
    ASSERT_GT(device->transport().position, 0.0);

    // clearOutputs sends a stop drive, the fourth after the idle drive and the two above.
    device->clearOutputs();
    ASSERT_EQ(controls.drives(), 4);
    const TestMixerDriveRecord& stop = *controls.lastDrive();
    EXPECT_EQ(stop.framesToRender, kRewireBlock) << "one block, as the render buffers hold";
    EXPECT_EQ(stop.playMode, mixer::kPlayModeStop);
    // The stop drive starts at tick 0 with the loop off, no events and no channel requested; it
    // then resets the transport and clears processing.
    EXPECT_EQ(stop.tickOfBatchStart, 0);
    EXPECT_EQ(stop.loopOn, 0);
    EXPECT_EQ(stop.eventCount, 0);
    for (int c = 0; c < 2; ++c) EXPECT_FALSE(requested(stop, c));
    EXPECT_EQ(device->transport().position, 0.0);
    EXPECT_FALSE(device->transport().playing);
    EXPECT_FALSE(device->isProcessing());
    // The device is not processing again, so the idle drives it, the fifth drive.
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(controls.drives(), 5);

    // A failed stop drive keeps the processing flag: the idle leaves the device alone.
    device->resetState();
    // With the drive failing, clearOutputs' stop drive, the sixth, keeps the processing flag, and
    // the idle adds no drive.
    controls.set("TestMixerSetDriveResult", 3);
    device->clearOutputs();
    EXPECT_TRUE(device->isProcessing());
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(controls.drives(), 6);
}

TEST_F(RewireDeviceTest, AFailedDriveSwitchesToPassthroughAndLeavesTheTransport) {
    controls.addDevice("Rack", 2);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    linkOutputs(*device, {0});
    // A play request and one pull give a position to compare after the failure.
    controls.queueEvent(mixer::kEventRequestPlay, 0, 0, 0);
    pullBlock(*device);
    const double position = device->transport().position;
    controls.set("TestMixerSetDriveResult", 4);
    // The flag is cleared so the check below sees only what this failure sets.
    patchbayRedrawRequested.store(false);
    float* out = pullBlock(*device);
    // A failing drive switches the module to passthrough, asks for a patchbay redraw, leaves the
    // position unchanged and gives zeros.
    EXPECT_EQ(device->getProcessingMode(), ProcessingMode::Passthrough);
    EXPECT_TRUE(patchbayRedrawRequested.load());
    EXPECT_EQ(device->transport().position, position);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < kRewireBlock; ++i) ASSERT_EQ(out[i], 0.0f);
}

TEST_F(RewireDeviceTest, DestroyingTheModuleStopsQuitsClosesAndGivesTheSlotBack) {
    controls.addDevice("Rack", 2);
    RewireManager& host = startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    // The placed device holds slot 0 of the host.
    EXPECT_FALSE(host.slot(0).available);
    EXPECT_EQ(host.slot(0).module, device);
    // Removal sends one stop drive, quits the panel, closes the device and frees the slot, without
    // any message.
    graph->remove(*device);
    EXPECT_EQ(controls.drives(), 1) << "the stop drive";
    EXPECT_EQ(controls.get("TestMixerPanelQuits"), 1);
    EXPECT_EQ(controls.get("TestMixerDeviceCloses"), 1);
    EXPECT_TRUE(host.slot(0).available);
    EXPECT_EQ(host.slot(0).module, nullptr);
    EXPECT_TRUE(notifier.messages.empty());

    // Placed again after its removal; a device that will not close is left open without a box,
    // and a failed question shows one.
    device = place("Rack");
    ASSERT_NE(device, nullptr);
    // With a close answer of 0 the device is not closed and no message appears, so the close count
    // stays at 1.
    controls.set("TestMixerSetCloseDeviceAnswer", 0);
    graph->remove(*device);
    EXPECT_EQ(controls.get("TestMixerDeviceCloses"), 1);
    EXPECT_TRUE(notifier.messages.empty());
    device = place("Rack");
    ASSERT_NE(device, nullptr);
    // When the close check fails with 3, one error message appears, with the device name placed
    // before its text.
    controls.set("TestMixerSetIsCloseDeviceOkResult", 3);
    graph->remove(*device);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].title, "ReWire Error");
    EXPECT_EQ(notifier.messages[0].text, "Rack Failed to stop Rack error:3");
}

TEST_F(RewireDeviceTest, TheFactoryCreatesTheLaterSlotOfANameOnce) {
    controls.addDevice("Rack", 2);
    controls.addDevice("Drums", 2);
    // Two devices are named "Rack", at slots 0 and 2.
    controls.addDevice("Rack", 4);
    RewireManager& host = startHost();
    RewireDeviceFactory factory;
    std::unique_ptr<Gizmol> rack = factory.create("Rack");
    auto* device = dynamic_cast<RewireDevice*>(rack.get());
    ASSERT_NE(device, nullptr);
    // The factory takes the later slot, 2, whose device has 4 channels.
    EXPECT_EQ(device->slot(), 2);
    EXPECT_EQ(device->getChannelCounts().sampleOut, 4u);
    EXPECT_FALSE(host.slot(2).available);
    // While that module exists, a second one for the same name is refused; destroying the module
    // frees the slot.
    EXPECT_EQ(factory.create("Rack"), nullptr) << "one module per device";
    rack.reset();
    EXPECT_NE(factory.create("Rack"), nullptr) << "the slot came back with the module's removal";
}

TEST_F(RewireDeviceTest, ADriveNeitherAllocatesNorLocks) {
    controls.addDevice("Rack", 2);
    controls.addBus(0, "Main", 16);
    AppConfig::instance().writeLong("/ReWireDevices/Rack/MIDIChannels", 1);
    startHost();
    RewireDevice* device = place("Rack");
    ASSERT_NE(device, nullptr);
    // A source sends one note into the device's MIDI input 0, and two sample outputs are linked.
    auto& source = graph->add<test::ProbeGizmol>(test::midiCounts(0, 1));
    MidiEvent note;
    note.status = 0x90;
    note.data1 = 60;
    note.data2 = 100;
    source.emit().push_back(note);
    graph->link(source, 0, *device, 0);
    linkOutputs(*device, {0, 1});
    // The first pull runs before the watch starts, so the watch covers only the drives below.
    pullBlock(*device);
    test::RealtimeWatch watch;
    // Four more blocks run inside the watch, each with a MIDI event coming back, a tempo request
    // and an info change.
    for (int b = 0; b < 4; ++b) {
        controls.queueEvent(mixer::kEventMidi, 0, 0, 5, 0x90, 36, 100);
        controls.queueEvent(mixer::kEventRequestTempo, 0, 0, 0, 100000);
        controls.queueEvent(mixer::kEventInfoChanged, 0, 0, 0);
        pullBlock(*device);
    }
    // Each drive carries one incoming event, the source's note.
    EXPECT_EQ(controls.lastDrive()->eventCount, 1);
    // The watch must have seen no allocation and no lock during these drives.
    EXPECT_TRUE(watch.clean());
}

}  // namespace
}  // namespace sarnox
