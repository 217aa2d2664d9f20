// Threading tests of the MIDI input ring and the MIDI device module: a producer thread against the reader, and modules deleted while blocks run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/DeviceManager.h"
#include "engine/DeviceTestFixtures.h"
#include "engine/EngineLock.h"
#include "io/devices/MidiDevice.h"
#include "io/devices/MidiInputRing.h"
#include "support/BlockThread.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

/// A note-on whose two data bytes carry a 14-bit sequence number.
void sendNumbered(MidiInputRing& ring, int n) {
    // n is sent seven bits per data byte, so each byte stays below 0x80: for n = 200, data1 is 200
    // & 0x7F = 72 and data2 is 200 >> 7 = 1.
    const unsigned char bytes[3] = {0x90, static_cast<unsigned char>(n & 0x7F),
                                    static_cast<unsigned char>((n >> 7) & 0x7F)};
    ring.receive(bytes, 3);
}

// Reverses sendNumbered: 72 | (1 << 7) gives 200 back, and every number up to 16383 makes the
// round trip.
int numberOf(const PackedMidiMessage& message) { return message.data1() | (message.data2() << 7); }

TEST(MidiPortThreadTest, MessagesFromTheInputThreadArriveWholeInOrderAndTheRestAreCountedAsDropped) {
    // 16000 is below 2^14 = 16384, so every sequence number fits the two data bytes and none
    // repeats.
    constexpr int kMessages = 16000;
    MidiInputRing ring;
    {
        // The ring is started under the engine lock before the producer runs.
        EngineLockGuard guard;
        ring.start();
    }
    std::atomic<bool> producerDone{false};
    std::thread producer([&] {
        for (int n = 0; n < kMessages; ++n) {
            sendNumbered(ring, n);
            // An occasional yield gives the reader time to drain, so the run mixes stored and
            // dropped messages instead of leaving it to one thread's timing.
            if (n % 64 == 0) std::this_thread::yield();
        }
        producerDone.store(true);
    });

    std::vector<int> received;
    PackedMidiMessage message;
    for (;;) {
        // The flag is read before draining: any message stored before the producer set the flag is
        // already in the ring and is read in this pass, so breaking afterwards loses nothing.
        const bool done = producerDone.load();
        while (ring.next(message)) {
            ASSERT_EQ(message.status(), 0x90);
            received.push_back(numberOf(message));
        }
        if (done) break;
        std::this_thread::yield();
    }
    producer.join();

    // Every message is either read or counted as dropped; none goes missing without a count and
    // none is read twice.
    EXPECT_EQ(received.size() + ring.droppedCount(), static_cast<std::size_t>(kMessages));
    // Strictly increasing numbers mean no message is repeated or reordered, and a drop only leaves
    // a gap.
    for (std::size_t i = 1; i < received.size(); ++i) ASSERT_LT(received[i - 1], received[i]) << "at " << i;
}

TEST(MidiPortThreadTest, StopWhileTheInputThreadSendsLeavesTheRingEmptyForGood) {
    MidiInputRing ring;
    {
        EngineLockGuard guard;
        ring.start();
    }
    std::atomic<bool> quit{false};
    std::atomic<long> sent{0};
    std::thread producer([&] {
        while (!quit.load()) {
            sendNumbered(ring, 1);
            sent.fetch_add(1);
        }
    });
    while (sent.load() < 100) std::this_thread::yield();
    {
        // Stop runs under the engine lock while the producer keeps sending, once at least 100
        // sends show that the producer is running.
        EngineLockGuard guard;
        ring.stop();
    }
    // Waiting for 1000 more sends makes sure receive is called many times after stop has returned.
    const long atStop = sent.load();
    while (sent.load() < atStop + 1000) std::this_thread::yield();
    quit.store(true);
    producer.join();

    PackedMidiMessage message;
    // Messages sent after stop must not be stored, and none from before stop may remain.
    EXPECT_FALSE(ring.next(message)) << "nothing is stored after stop returned";
    EXPECT_EQ(ring.size(), 0u);
}

/// The device manager with MIDI rows for ports this machine does not have, so
/// the modules' ports stay closed and only the modules' own work runs.
class MidiDeviceThreadTest : public ::testing::Test {
protected:
    // Same setup as the other MIDI device test but without the DSP reset: two rows whose ports are
    // absent, so the modules' ports stay closed.
    void SetUp() override {
        DeviceManager::release();
        DeviceManager& manager = DeviceManager::instance();
        manager.setAudioDeviceSource(std::make_unique<test::ListedDeviceSource>(std::vector<test::ListedDevice>{}));
        manager.setMidiPortTable(std::make_unique<test::ListedMidiPorts>(
            2,
            std::vector<std::optional<MidiPortEntry>>{MidiPortEntry{"Absent synth", false, true},
                                                      MidiPortEntry{"Absent keys", true, false}},
            std::make_shared<int>(-1)));
        manager.init();
    }
    void TearDown() override { DeviceManager::release(); }
};

TEST_F(MidiDeviceThreadTest, ModulesAreDeletedWhileBlocksPullAndTickThem) {
    test::TestGraph graph;
    test::ProbeGizmol& source = graph.add<test::ProbeGizmol>(test::midiCounts(0, 1));
    std::atomic<Gizmol*> pulled{nullptr};
    // Each block pulls output 0 of the input module when one is set, then ticks the device
    // manager, which reaches the output module.
    test::BlockThread blocks(graph.blockSize(), [&](std::int64_t time) {
        // The clock ticks the output module; the input module is pulled as a linked module would.
        if (Gizmol* input = pulled.load()) {
            input->getOutputBuffer(0, time, nullptr, nullptr, nullptr, nullptr);
        }
        DeviceManager::instance().tick();
    });
    for (int round = 0; round < 30; ++round) {
        // Each round makes both modules, hands them to the graph, places them on rows 0 and 1, and
        // links the source to the output module.
        auto output = std::make_unique<MidiDevice>("MidiOutput_0", 0, 0, 1, DeviceKind::Output, false);
        auto input = std::make_unique<MidiDevice>("MidiInput_0", 1, 1, 0, DeviceKind::Input, false);
        MidiDevice& out = *output;
        MidiDevice& in = *input;
        graph.adopt(std::move(output));
        graph.adopt(std::move(input));
        out.addedToLayout();
        in.addedToLayout();
        graph.link(source, 0, out, 0);
        {
            // The pointer is set and cleared under the engine lock, and it is cleared before the
            // modules are removed, so the callback has stopped pulling the input module by the
            // time that module is destroyed.
            EngineLockGuard guard;
            pulled.store(&in);
        }
        // At least two blocks run with both modules placed before they are removed.
        blocks.waitForBlocks(2);
        {
            EngineLockGuard guard;
            pulled.store(nullptr);
        }
        // Removal and destruction happen while blocks keep running, so the output module is
        // destroyed while the device manager is still ticking.
        graph.remove(in).reset();
        graph.remove(out).reset();
    }
    blocks.stop();
    // After 30 rounds both rows must be free, so each destroyed module gave its row back.
    EXPECT_TRUE(DeviceManager::instance().midiDevice(0).free);
    EXPECT_TRUE(DeviceManager::instance().midiDevice(1).free);
}

}  // namespace
}  // namespace sarnox
