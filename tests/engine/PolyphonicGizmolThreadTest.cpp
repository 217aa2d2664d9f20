// Stress test of the polyphony adapter: voice counts and settings change while another thread plays notes.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/PolyphonicGizmol.h"
#include "factory/XmlPlatform.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"
#include "support/RecordingNotifier.h"
#include "support/TestGraph.h"
#include "PolyphonyTestFixtures.h"

namespace sarnox {
namespace {

using test::makeVoiceGroup;
using test::midiCounts;
using test::ProbeGizmol;
using test::RealtimeWatch;
using test::RecordingNotifier;
using test::sampleCounts;
using test::TestGraph;

// Runs blocks of the polyphony adapter on a second thread while the main thread keeps changing its
// voice count, note protection, stealing priority, retrigger flag and voice 0's parameter. The
// test then checks three things: the last voice count set stands, at least one block ran, and no
// block produced a non-finite first sample. It also fails if the notifier recorded an error.
TEST(PolyphonicGizmolThreadTest, VoiceCountAndSettingsChangeWhileBlocksRun) {
    XmlPlatformScope xml;
    RecordingNotifier notifier;
    TestGraph graph;
    ProbeGizmol& notes = graph.add<ProbeGizmol>(midiCounts(0, 1));
    ProbeGizmol& audio = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.25f);
    std::unique_ptr<Gizmol> voice = makeVoiceGroup();
    // The adapter starts with 2 voices; the test stops here if creation fails, since everything
    // below dereferences it.
    std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, 2);
    ASSERT_NE(made, nullptr);
    // The reference stays valid after ownership moves to the graph, and both threads use it.
    PolyphonicGizmol& adapter = *made;
    graph.adopt(std::move(made));
    // MIDI feeds adapter input 1 and audio feeds input 0, the order the voice group's own inputs
    // take.
    graph.link(notes, 0, adapter, 1);
    graph.link(audio, 0, adapter, 0);

    RealtimeWatch watch;
    std::atomic<bool> stop{false};
    // Counted only for blocks where runBlock returned an output buffer.
    std::atomic<int> blocksRun{0};
    // Cleared by the processing thread when a block's first output sample is NaN or infinite.
    std::atomic<bool> finite{true};

    // The processing side: a chord that changes every block, all notes off now and then.
    std::thread processing([&] {
        notes.emit().reserve(8);
        // The loop runs at least 200 blocks even if the GUI side finishes first, then stops once
        // the flag is set; the acquire load pairs with the release store after the GUI loop.
        for (int block = 0; !stop.load(std::memory_order_acquire) || block < 200; ++block) {
            notes.emit().clear();
            MidiEvent on;
            on.status = 0x90;
            // Notes cycle through 40..63 and velocities through 1..127, so no note-on has velocity
            // 0; offsets 0..7 place the events inside the block.
            on.data1 = static_cast<std::uint8_t>(40 + block % 24);
            on.data2 = static_cast<std::uint8_t>(1 + block % 127);
            on.sampleOffset = static_cast<std::uint32_t>(block % 8);
            MidiEvent off = on;
            off.status = 0x80;
            // The note-off names the note started twelve blocks earlier in the 24-note cycle, e.g.
            // block 12 turns 40 off, which block 0 turned on.
            off.data1 = static_cast<std::uint8_t>(40 + (block + 12) % 24);
            notes.emit().push_back(on);
            notes.emit().push_back(off);
            // Every 97th block, block 0 included, adds controller 123, all notes off.
            if (block % 97 == 0) {
                MidiEvent allOff;
                allOff.status = 0xB0;
                allOff.data1 = 123;
                notes.emit().push_back(allOff);
            }
            // A null result means no output for this block, and it is not counted.
            if (float* out = graph.runBlock(adapter)) {
                if (!std::isfinite(out[0])) finite.store(false);
                blocksRun.fetch_add(1, std::memory_order_relaxed);
            }
            std::this_thread::yield();  // between blocks, as a device callback leaves the lock free
        }
    });

    // The GUI side: voice counts up and down, settings, voice 0's parameter.
    const int counts[] = {5, 1, 3, 6, 2, 4, 1, 5};
    // Three rounds of eight counts move the voice count between 1 and 6; the last entry, 5, is
    // what getVoiceCount must report after the loop.
    for (int round = 0; round < 3; ++round) {
        for (int n : counts) {
            // setVoiceCount is expected to return the count it applied.
            EXPECT_EQ(adapter.setVoiceCount(n), n);
            // n % 4 and n % 5 step through the protection and priority values; retrigger is on
            // only while a single voice is set.
            adapter.setNoteProtection(static_cast<NoteProtection>(n % 4));
            adapter.setStealingPriority(static_cast<StealingPriority>(n % 5));
            adapter.setRetrigger(n == 1);
            // The value is set and then announced, so the change is raised while blocks are
            // running.
            adapter.setParameterFloat(0, static_cast<float>(n));
            adapter.notifyParameterChanged(0);
        }
    }
    // The release store pairs with the acquire load in the processing loop; join then waits for
    // its remaining blocks.
    stop.store(true, std::memory_order_release);
    processing.join();

    EXPECT_EQ(adapter.getVoiceCount(), 5u);
    EXPECT_GT(blocksRun.load(), 0);
    EXPECT_TRUE(finite.load());
    // Any error message reported during the run fails the test and prints its text.
    for (const RecordingNotifier::Message& message : notifier.messages)
        EXPECT_NE(message.kind, MessageKind::Error) << message.text;
}

}  // namespace
}  // namespace sarnox
