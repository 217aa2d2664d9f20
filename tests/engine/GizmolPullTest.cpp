// Tests of the block pull: once per time value, feedback, summed inputs, MIDI merge, modes, sinks, real-time safety.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/Gizmol.h"
#include "engine/MidiListAppend.h"
#include "support/LaneWidths.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::midiCounts;
using test::noteOn;
using test::offsetsOf;
using test::ProbeGizmol;
using test::RealtimeWatch;
using test::sampleCounts;
using test::TestGraph;


// A probe outputs its own constant plus the sum of its inputs, so a gives 1, b and c each pass 1,
// and consumer outputs 1 + 1 = 2. The times past 2^32 check that times are compared in full: cut
// to 32 bits, 1 << 32 would equal 0 and look already processed.
TEST(GizmolPullTest, ChainProcessesOncePerTimeValueIncludingPast32Bits) {
    TestGraph graph;
    RealtimeWatch watch;
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    ProbeGizmol& c = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    ProbeGizmol& consumer = graph.add<ProbeGizmol>(sampleCounts(2, 1));
    graph.link(a, 0, b, 0);
    graph.link(a, 0, c, 0);  // a is shared by two consumers
    graph.link(b, 0, consumer, 0);
    graph.link(c, 0, consumer, 1);

    const std::int64_t times[] = {0, 64, (std::int64_t{1} << 32), (std::int64_t{1} << 32) + 64,
                                  (std::int64_t{1} << 33) - 64};
    int expected = 0;
    for (std::int64_t t : times) {
        SCOPED_TRACE(t);
        float* out = nullptr;
        EXPECT_EQ(graph.pull(consumer, 0, t, &out), graph.blockSize());
        EXPECT_EQ(graph.pull(consumer, 0, t, &out), graph.blockSize());  // same time: nothing runs again
        ++expected;
        // a feeds both b and c yet counts one run per time value, so the second consumer reuses
        // a's block.
        EXPECT_EQ(a.processCount(), expected);
        EXPECT_EQ(b.processCount(), expected);
        EXPECT_EQ(consumer.processCount(), expected);
        EXPECT_EQ(a.getLastTime(), t);
        ASSERT_NE(out, nullptr);
        EXPECT_FLOAT_EQ(out[0], 2.0f);
    }
}

TEST(GizmolPullTest, FeedbackLinkAddsOneBlockOfDelay) {
    TestGraph graph;
    RealtimeWatch watch;
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    a.setRamp(1.0f);  // a outputs its block number plus its input
    graph.link(a, 0, b, 0);
    graph.link(b, 0, a, 0);

    // Block 0: a pulls b, b asks a (still pulling) and gets a's previous block: zeros.
    float* out = graph.runBlock(a);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(b.lastSampleIn(), 0.0f);
    EXPECT_EQ(a.lastSampleIn(), 0.0f);
    EXPECT_EQ(out[0], 0.0f);
    // Block 1: b reads a's block 0 (0); a adds 1 to b's 0.
    out = graph.runBlock(a);
    EXPECT_EQ(out[0], 1.0f);
    // Block 2: b reads a's block 1 (1); a outputs 2 + 1.
    out = graph.runBlock(a);
    EXPECT_EQ(b.lastSampleIn(), 1.0f);
    EXPECT_EQ(out[0], 3.0f);
    // Three blocks give three runs each: the cycle never makes either module process twice in one
    // block.
    EXPECT_EQ(a.processCount(), 3);
    EXPECT_EQ(b.processCount(), 3);
}

TEST(GizmolPullTest, SummedInputDoesNotGrowAndFallsBackToTheRemainingProducer) {
    TestGraph graph;
    RealtimeWatch watch;
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.5f);
    ProbeGizmol& listener = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    LinkDescription fromA = graph.link(a, 0, listener, 0);
    graph.link(b, 0, listener, 0);
    // Two links on input 0 make the pull sum into the listener's own row. Four blocks of 1 + 2.5 =
    // 3.5, rather than 3.5, 7, 10.5, show that each block starts its sum from zero.
    for (int block = 0; block < 4; ++block) {
        float* out = graph.runBlock(listener);
        ASSERT_NE(out, nullptr);
        EXPECT_FLOAT_EQ(out[0], 3.5f);
        EXPECT_FLOAT_EQ(out[graph.blockSize() - 1], 3.5f);
    }
    // With two producers the input points at the listener's own row; after one is unlinked it
    // points straight at b's output.
    EXPECT_EQ(listener.getSampleInputs()[0], listener.getOwnSampleInput(0));
    graph.unlink(fromA);
    float* out = graph.runBlock(listener);
    EXPECT_FLOAT_EQ(out[0], 2.5f);
    EXPECT_EQ(listener.getSampleInputs()[0], b.getSampleOutputs()[0]);
}

TEST(GizmolPullTest, InactiveProducerContributesNothing) {
    TestGraph graph;
    RealtimeWatch watch;
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.0f);
    ProbeGizmol& single = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    ProbeGizmol& summed = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    graph.link(a, 0, single, 0);
    graph.link(a, 0, summed, 0);
    graph.link(b, 0, summed, 0);
    graph.runBlock(single);
    // runBlock moves the graph time on; setting it back to 0 runs summed at the time value single
    // used, so a is not processed again.
    graph.setTime(0);
    EXPECT_FLOAT_EQ(graph.runBlock(summed)[0], 3.0f);
    EXPECT_EQ(single.getSampleInputs()[0], a.getSampleOutputs()[0]);

    a.setActive(false);
    float* out = nullptr;
    // An inactive producer answers a pull with 0 and gives no buffer.
    EXPECT_EQ(graph.pull(a, 0, graph.time(), &out), 0);
    EXPECT_EQ(out, nullptr);
    // The single-link input falls back to its own zeroed row instead of a's old buffer.
    EXPECT_FLOAT_EQ(graph.runBlock(single)[0], 0.0f);
    EXPECT_EQ(single.getSampleInputs()[0], single.getOwnSampleInput(0));
    // Back one block, so summed runs at the time single just used: a adds nothing, and b gives 2.
    graph.setTime(graph.time() - graph.blockSize());
    EXPECT_FLOAT_EQ(graph.runBlock(summed)[0], 2.0f);
    a.setActive(true);
    // Once reactivated, a is processed again and single reads its 1.
    EXPECT_FLOAT_EQ(graph.runBlock(single)[0], 1.0f);
}

TEST(GizmolPullTest, MidiFromTwoProducersArrivesMergedByOffset) {
    TestGraph graph;
    RealtimeWatch watch;
    ProbeGizmol& first = graph.add<ProbeGizmol>(midiCounts(0, 1));
    ProbeGizmol& second = graph.add<ProbeGizmol>(midiCounts(0, 1));
    ProbeGizmol& listener = graph.add<ProbeGizmol>(midiCounts(1, 1));
    // Offsets are the last noteOn argument. first emits them unsorted (5, 0, 5), and the listener
    // receives them sorted.
    first.emit() = {noteOn(1, 100, 5), noteOn(2, 100, 0), noteOn(3, 100, 5)};
    second.emit() = {noteOn(4, 100, 3), noteOn(5, 100, 0xFFFFFFF0u)};
    graph.link(first, 0, listener, 0);

    MidiEventList out;
    out.reserve(Gizmol::kMidiListCapacity);
    EXPECT_EQ(graph.pull(listener, 0, 0, nullptr, &out), Gizmol::kMidiAnswer);
    EXPECT_EQ(offsetsOf(out), (std::vector<std::uint32_t>{0, 5, 5}));

    graph.link(second, 0, listener, 0);
    out.clear();
    graph.pull(listener, 0, 64, nullptr, &out);
    // Compared as unsigned 32-bit numbers: the large offset goes last.
    EXPECT_EQ(offsetsOf(out), (std::vector<std::uint32_t>{0, 3, 5, 5, 0xFFFFFFF0u}));
    // MIDI outputs are emptied every block, inputs do not pile up.
    out.clear();
    // A producer's emit list is sent again each block, so at time 128 the same five events arrive,
    // not ten.
    graph.pull(listener, 0, 128, nullptr, &out);
    EXPECT_EQ(out.size(), 5u);
    EXPECT_EQ(listener.getMidiInputs()[0].size(), 0u);
}

TEST(GizmolPullTest, MidiEventsSharingAnOffsetKeepTheirOrder) {
    // A note-off and the next note-on of one note at one offset must not swap; with more events at one
    // offset than an introsort handles by insertion, an unstable sort scrambles them.
    TestGraph graph;
    RealtimeWatch watch;
    ProbeGizmol& first = graph.add<ProbeGizmol>(midiCounts(0, 1));
    ProbeGizmol& second = graph.add<ProbeGizmol>(midiCounts(0, 1));
    ProbeGizmol& listener = graph.add<ProbeGizmol>(midiCounts(1, 1));
    // first emits notes 0 to 39 at offset 7. second emits even notes 40 to 58 at offset 3 and odd
    // notes 41 to 59 at offset 7, so 50 events share offset 7.
    for (int note = 0; note < 40; ++note) first.emit().push_back(noteOn(note, 100, 7));
    for (int note = 40; note < 60; ++note) second.emit().push_back(noteOn(note, 100, note % 2 ? 7 : 3));
    graph.link(first, 0, listener, 0);
    graph.link(second, 0, listener, 0);

    MidiEventList out;
    out.reserve(Gizmol::kMidiListCapacity);
    graph.pull(listener, 0, 0, nullptr, &out);
    std::vector<int> order;
    for (const MidiEvent& event : out) order.push_back(event.data1);
    // Expected order: the offset-3 notes first, then at offset 7 all of first's notes before
    // second's, following link order, with each producer's own order kept.
    std::vector<int> expected;
    for (int note = 40; note < 60; note += 2) expected.push_back(note);
    for (int note = 0; note < 40; ++note) expected.push_back(note);
    for (int note = 41; note < 60; note += 2) expected.push_back(note);
    EXPECT_EQ(order, expected);
}

TEST(GizmolPullTest, MidiBeyondAListsRoomIsDroppedAndCountedInsteadOfAllocating) {
    TestGraph graph;
    ProbeGizmol& first = graph.add<ProbeGizmol>(midiCounts(0, 1));
    ProbeGizmol& second = graph.add<ProbeGizmol>(midiCounts(0, 1));
    ProbeGizmol& listener = graph.add<ProbeGizmol>(midiCounts(1, 1));
    // Each producer emits 300 events, 600 in all. Input and output both stop at kMidiListCapacity,
    // and every event past that is added to the global dropped counter.
    for (std::uint32_t i = 0; i < 300; ++i) {
        first.emit().push_back(noteOn(60, 100, i % 64));
        second.emit().push_back(noteOn(61, 100, i % 64));
    }
    graph.link(first, 0, listener, 0);
    graph.link(second, 0, listener, 0);

    RealtimeWatch watch;
    // The dropped counter is global and read as a difference, so events dropped by earlier tests
    // do not matter.
    const std::uint64_t droppedBefore = droppedMidiEvents();
    MidiEventList out;
    out.reserve(Gizmol::kMidiListCapacity);
    graph.pull(listener, 0, 0, nullptr, &out);
    EXPECT_EQ(listener.lastMidiIn().size(), Gizmol::kMidiListCapacity);
    EXPECT_EQ(out.size(), Gizmol::kMidiListCapacity);
    EXPECT_EQ(droppedMidiEvents() - droppedBefore, 600u - Gizmol::kMidiListCapacity);
}

TEST(GizmolPullTest, MuteSilencesButKeepsPullingUpstream) {
    TestGraph graph;
    RealtimeWatch watch;
    ChannelCounts counts = sampleCounts(1, 1);
    counts.midiOut = 1;
    counts.magnitudeOut = 1;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& muted = graph.add<ProbeGizmol>(counts, 0.5f);
    muted.emit() = {noteOn(60, 100, 1)};
    graph.link(source, 0, muted, 0);
    // Processing mode: 1 from source plus muted's own 0.5.
    EXPECT_FLOAT_EQ(graph.runBlock(muted)[0], 1.5f);

    // In Mute, muted's own processing is skipped (its count stays 1), but source still runs this
    // block (count 2). Sample output 0 reads zero, MIDI output id 1 is empty and magnitude output
    // id 2 is zeroed.
    muted.setProcessingMode(ProcessingMode::Mute);
    float* out = graph.runBlock(muted);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(source.processCount(), 2);
    EXPECT_EQ(muted.processCount(), 1);
    MidiEventList midi;
    midi.reserve(Gizmol::kMidiListCapacity);
    graph.pull(muted, 1, graph.time(), nullptr, &midi);
    EXPECT_TRUE(midi.empty());
    std::vector<float*> frames(graph.blockSize(), nullptr);
    graph.pull(muted, 2, graph.time(), nullptr, nullptr, frames.data());
    EXPECT_EQ(frames[0][0], 0.0f);
}

TEST(GizmolPullTest, PassthroughCopiesUpToTheSmallerCount) {
    TestGraph graph;
    RealtimeWatch watch;
    ProbeGizmol& x = graph.add<ProbeGizmol>(sampleCounts(0, 1), 3.0f);
    ProbeGizmol& y = graph.add<ProbeGizmol>(sampleCounts(0, 1), 7.0f);
    ProbeGizmol& twoToOne = graph.add<ProbeGizmol>(sampleCounts(2, 1), 100.0f);
    ProbeGizmol& oneToTwo = graph.add<ProbeGizmol>(sampleCounts(1, 2), 100.0f);
    graph.link(x, 0, twoToOne, 0);
    graph.link(y, 0, twoToOne, 1);
    graph.link(x, 0, oneToTwo, 0);
    // In Passthrough, input n is copied to output n for the smaller of the two counts. Here
    // twoToOne passes x's 3 and drops y, while oneToTwo passes x's 3 to output 0 and leaves output
    // 1 at zero.
    twoToOne.setProcessingMode(ProcessingMode::Passthrough);
    oneToTwo.setProcessingMode(ProcessingMode::Passthrough);
    graph.runBlock(oneToTwo);
    graph.setTime(0);
    EXPECT_FLOAT_EQ(graph.runBlock(twoToOne)[0], 3.0f);
    float* second = nullptr;
    graph.pull(oneToTwo, 1, 0, &second);
    EXPECT_FLOAT_EQ(oneToTwo.getSampleOutputs()[0][0], 3.0f);
    EXPECT_EQ(second[0], 0.0f);
    // twoToOne never ran its own processing, so its constant 100 never shows.
    EXPECT_EQ(twoToOne.processCount(), 0);

    // MIDI passes the same way.
    ProbeGizmol& notes = graph.add<ProbeGizmol>(midiCounts(0, 1));
    ProbeGizmol& through = graph.add<ProbeGizmol>(midiCounts(1, 1));
    notes.emit() = {noteOn(1, 100, 2)};
    // through's own event at offset 9 must not appear; passthrough forwards only the input's event
    // at offset 2.
    through.emit() = {noteOn(9, 100, 9)};
    graph.link(notes, 0, through, 0);
    through.setProcessingMode(ProcessingMode::Passthrough);
    MidiEventList out;
    out.reserve(Gizmol::kMidiListCapacity);
    graph.pull(through, 0, 0, nullptr, &out);
    EXPECT_EQ(offsetsOf(out), std::vector<std::uint32_t>{2});
}

TEST(GizmolPullTest, UnknownModeKeepsThePreviousOutputs) {
    TestGraph graph;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    source.setRamp(1.0f);
    EXPECT_FLOAT_EQ(graph.runBlock(source)[0], 1.0f);
    // 7 names no choice, so the block runs nothing and the output still holds the previous 1.0,
    // where a processed block would add the ramp.
    source.setProcessingMode(static_cast<ProcessingMode>(7));
    EXPECT_FLOAT_EQ(graph.runBlock(source)[0], 1.0f);
    EXPECT_EQ(source.processCount(), 1);
}

TEST(GizmolPullTest, SpectralSingleLinksPointAndSeveralLinksSum) {
    // With 8 frames per block, frame index 7 is the last frame of a block.
    TestGraph graph(256, 256, 8);  // 8 frames per block
    RealtimeWatch watch;
    ChannelCounts out;
    out.magnitudeOut = 1;
    out.frequencyOut = 1;
    ChannelCounts in;
    in.magnitudeIn = 1;
    in.frequencyIn = 1;
    in.sampleOut = 1;
    ProbeGizmol& p = graph.add<ProbeGizmol>(out, 1.0f);
    ProbeGizmol& q = graph.add<ProbeGizmol>(out, 2.0f);
    ProbeGizmol& listener = graph.add<ProbeGizmol>(in);
    // Output ids: frequency 0, magnitude 1; input ids: frequency 0, magnitude 1.
    graph.link(p, 1, listener, 1);
    graph.link(p, 0, listener, 0);
    graph.runBlock(listener);
    // A single link passes the producer's frame pointer on, so the listener's frame 7 is p's frame
    // 7 itself.
    EXPECT_EQ(listener.getMagnitudeInputs()[0][7], p.getMagnitudeOutputs()[0][7]);  // moved, not copied

    // Adding q on the frequency input sums 1 + 2 = 3, and the repeated blocks show the sum does
    // not build up.
    graph.link(q, 0, listener, 0);
    for (int block = 0; block < 3; ++block) {
        graph.runBlock(listener);
        EXPECT_EQ(listener.lastFrequencyIn(), 3.0f);
    }
    EXPECT_EQ(listener.getFrequencyInputs()[0][7][0], 0.0f);  // zeroed after processing for the next sum
}

// A sink without outputs pulls its inputs itself in its clock tick.
class ProbeSink : public ProbeGizmol {
public:
    ProbeSink() : ProbeGizmol(sinkCounts()) {}
    static ChannelCounts sinkCounts() {
        ChannelCounts counts;
        counts.sampleIn = 1;
        counts.midiIn = 1;
        return counts;
    }
    // tick must run under the block lock, as the test holds it. own is zeroed first because
    // pullInput adds producers onto what the row already holds. The MIDI inputs are cleared at the
    // end so the next tick does not count this tick's events again.
    void tick(std::int64_t timeSamples) {
        float* own = getOwnSampleInput(0);
        for (int i = 0; i < getBlockSize(); ++i) own[i] = 0.0f;
        pullInput(0, timeSamples, own);
        pullMidiInputs(0, timeSamples);
        seenSample = own[0];
        seenEvents = getMidiInputs()[0].size();
        clearMidiInputs();
    }
    float seenSample = 0.0f;
    std::size_t seenEvents = 0;
};

TEST(GizmolPullTest, SinkPullsInItsClockTickWithoutReprocessingSharedProducers) {
    TestGraph graph;
    RealtimeWatch watch;
    ChannelCounts sourceCounts = sampleCounts(0, 1);
    sourceCounts.midiOut = 1;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sourceCounts, 0.25f);
    ProbeGizmol& other = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
    ProbeGizmol& master = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    ProbeSink& sink = graph.add<ProbeSink>();
    source.emit() = {noteOn(1, 100, 3), noteOn(2, 100, 1)};
    graph.link(source, 0, master, 0);
    graph.link(source, 0, sink, 0);
    graph.link(other, 0, sink, 0);
    graph.link(source, 1, sink, 1);

    // source is pulled twice per block, by master through runBlock and by the sink at the same t,
    // yet runs once: 3 runs in 3 blocks. The sink hears 0.25 + 0.5 = 0.75 and both events, and its
    // processCount stays 0 because tick bypasses processing.
    for (int block = 0; block < 3; ++block) {
        const std::int64_t t = graph.time();
        graph.runBlock(master);
        BlockLockGuard lock;
        ASSERT_TRUE(lock.ownsLock());
        sink.tick(t);
        EXPECT_FLOAT_EQ(sink.seenSample, 0.75f);
        EXPECT_EQ(sink.seenEvents, 2u);
    }
    EXPECT_EQ(source.processCount(), 3);
    EXPECT_EQ(sink.processCount(), 0);
}

// A sink's pull adds its producers in link order, whatever the count (they go up to eight at a
// time, in SSE2 registers or, where the processor has AVX2, in AVX2 ones): the float sums are
// those of adding one at a time, an inactive one skipped.
TEST(GizmolPullTest, SinkPullAddsEveryProducerInLinkOrder) {
    // Mixed magnitudes make the float result depend on order: 1e8f + 1.0f rounds back to 1e8f, so
    // another grouping would give another sum.
    const float values[] = {1e8f, 1.0f,  -1e8f, 0.5f,  3.0f,  1e-3f, 7e7f, -2.0f, 0.25f, -7e7f,
                            1.5f, 3e-3f, 9e7f,  -1.0f, -9e7f, 0.75f, 2.0f, 1e9f,  -1e9f};
    // The body runs once per lane width, told by wide, so both sum paths meet the same values.
    test::forEachLaneWidth([&](bool wide) {
        for (int count = 1; count <= 19; ++count) {
            TestGraph graph;
            ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
            std::vector<ProbeGizmol*> sources;
            for (int i = 0; i < count; ++i) {
                sources.push_back(&graph.add<ProbeGizmol>(sampleCounts(0, 1), values[i]));
                graph.link(*sources.back(), 0, sink, 0);
            }
            // From six producers on, index 4 is made inactive and left out of the expected sum.
            if (count > 5) sources[4]->setActive(false);
            float expected = 0.5f;
            for (int i = 0; i < count; ++i)
                if (i != 4 || count <= 5) expected += values[i];
            // heard starts at 0.5 and pullInput adds onto it, which is why expected starts at 0.5.
            // The comparison is exact, with no tolerance.
            std::vector<float> heard(static_cast<std::size_t>(graph.blockSize()), 0.5f);
            BlockLockGuard lock;
            ASSERT_TRUE(lock.ownsLock());
            sink.pullInput(0, 0, heard.data());
            for (float sample : heard) ASSERT_EQ(sample, expected) << count << (wide ? " wide" : " narrow");
        }
    });
}

TEST(GizmolPullTest, RebuildingAProducersChannelsLeavesNoDanglingLink) {
    TestGraph graph;
    ProbeGizmol& producer = graph.add<ProbeGizmol>(sampleCounts(0, 3), 1.0f);
    ProbeGizmol& listener = graph.add<ProbeGizmol>(sampleCounts(2, 1));
    // Links producer output 2 to listener input 1, the last channel on each side.
    graph.link(producer, 2, listener, 1);
    EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 1.0f);
    // Both ends lose the linked channel while the link is still recorded.
    ASSERT_TRUE(producer.rebuildChannels(sampleCounts(0, 1)));
    ASSERT_TRUE(listener.rebuildChannels(sampleCounts(1, 1)));
    // With both channels gone, the link is still recorded but carries nothing, and the listener
    // outputs 0.
    EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 0.0f);
    ASSERT_TRUE(producer.rebuildChannels(sampleCounts(0, 3)));
    ASSERT_TRUE(listener.rebuildChannels(sampleCounts(2, 1)));
    // With the channels restored, the same recorded link carries 1.0 again.
    EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 1.0f);
}

TEST(GizmolPullTest, RealtimeWatchCatchesAllocationAndLockingInABlock) {
    RealtimeWatch watch;
    {
        BlockLockGuard block;
        ASSERT_TRUE(block.ownsLock());
        // Inside a block, this allocation counts at least once, and the nested EngineLockGuard
        // below counts one lock call.
        auto leak = std::make_unique<std::vector<int>>(100);
        EngineLockGuard nested;
    }
    EXPECT_GE(watch.allocations(), 1u);
    EXPECT_EQ(watch.lockCalls(), 1u);
    watch.reset();
    {
        BlockLockGuard block;
        // AllowRealtimeViolations lets this allocation go uncounted. The one after the block lies
        // outside any block, so the watch stays clean after reset.
        test::AllowRealtimeViolations allowed;
        auto documented = std::make_unique<int>(1);
    }
    auto outsideABlock = std::make_unique<int>(2);
    EXPECT_TRUE(watch.clean());
}

}  // namespace
}  // namespace sarnox
