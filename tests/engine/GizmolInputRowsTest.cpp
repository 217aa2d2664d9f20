// Tests of the sample input rows: unlinked inputs read the shared zeros, own rows only where links are summed.
#include <algorithm>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/Gizmol.h"
#include "engine/SharedZeroRow.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::ProbeGizmol;
using test::ReadingProbe;
using test::RealtimeWatch;
using test::sampleCounts;
using test::TestGraph;

// Returns true when count is zero or less.
bool allZero(const float* row, int count) {
    for (int i = 0; i < count; ++i)
        if (row[i] != 0.0f) return false;
    return true;
}

// Equal lengths share one row and different lengths get different rows. A length stays held until
// its last holder lets go.
TEST(GizmolInputRowsTest, ZeroRowsAreSharedPerLengthAndLiveWhileHeld) {
    std::shared_ptr<const SharedZeroRow> first = SharedZeroRow::acquire(77);
    std::shared_ptr<const SharedZeroRow> second = SharedZeroRow::acquire(77);
    std::shared_ptr<const SharedZeroRow> other = SharedZeroRow::acquire(78);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(first->row(), second->row());
    EXPECT_NE(first->row(), other->row());
    EXPECT_EQ(first->size(), 77u);
    EXPECT_TRUE(allZero(first->row(), 77));
    // After first is released, second still holds length 77.
    first.reset();
    EXPECT_TRUE(SharedZeroRow::isHeld(77));
    second.reset();
    EXPECT_FALSE(SharedZeroRow::isHeld(77));
    EXPECT_TRUE(SharedZeroRow::isHeld(78));
}

// EXPECT_DEATH runs the write in a child process, where it must fault.
TEST(GizmolInputRowsDeathTest, WritingIntoTheSharedZerosFaults) {
    // What a module writing into an input it only reads would do to every unlinked input.
    std::shared_ptr<const SharedZeroRow> zeros = SharedZeroRow::acquire(64);
    ASSERT_NE(zeros, nullptr);
    // volatile keeps the compiler from dropping the store or the read.
    volatile float* row = zeros->row();
    EXPECT_DEATH(row[5] = 1.0f, "");
    // The write happened only in the child, so the parent's row still reads zero.
    EXPECT_EQ(row[5], 0.0f);
}

TEST(GizmolInputRowsTest, UnlinkedInputsOfEveryModuleReadOneSharedRowOfZeros) {
    TestGraph graph;
    RealtimeWatch watch;
    ReadingProbe& first = graph.add<ReadingProbe>(sampleCounts(2, 1), 0.5f);
    ReadingProbe& second = graph.add<ReadingProbe>(sampleCounts(1, 1));
    // Taken from first's input 0. Every unlinked input of both probes is expected to point at this
    // same row.
    float* zeros = first.getSampleInputs()[0];
    EXPECT_EQ(first.getSampleInputs()[1], zeros);
    EXPECT_EQ(second.getSampleInputs()[0], zeros);
    // Null here means the input has no row of its own.
    EXPECT_EQ(first.getOwnSampleInput(0), nullptr);
    EXPECT_EQ(first.getOwnSampleInput(1), nullptr);
    // The shared row is held at the graph's block length.
    EXPECT_TRUE(SharedZeroRow::isHeld(static_cast<std::size_t>(graph.blockSize())));

    // A ReadingProbe outputs its constant plus its input, so 0.5 + 0 gives 0.5 at both ends of the
    // block.
    float* out = graph.runBlock(first);
    ASSERT_NE(out, nullptr);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[graph.blockSize() - 1], 0.5f);
    EXPECT_FALSE(first.isSampleInputLinked(0));
    EXPECT_TRUE(first.isSampleInputConstant(0));
    // Running the block left the shared row untouched.
    EXPECT_TRUE(allZero(zeros, graph.blockSize()));
    EXPECT_EQ(watch.allocations(), 0u);

    // A module that writes its inputs (a sink) keeps a row of its own for each, zeroed.
    ProbeGizmol& writer = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    ASSERT_NE(writer.getOwnSampleInput(0), nullptr);
    EXPECT_NE(writer.getOwnSampleInput(0), zeros);
    EXPECT_EQ(writer.getSampleInputs()[0], writer.getOwnSampleInput(0));
}

TEST(GizmolInputRowsTest, LinkUnlinkAndLinkAgain) {
    TestGraph graph;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.0f);
    ReadingProbe& listener = graph.add<ReadingProbe>(sampleCounts(1, 1), 0.25f);
    float* zeros = listener.getSampleInputs()[0];
    // Two rounds show that linking again after an unlink behaves exactly like the first link.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        LinkDescription link = graph.link(source, 0, listener, 0);
        // 2.0 from the source plus the listener's 0.25 gives 2.25.
        EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 2.25f);
        EXPECT_EQ(listener.getSampleInputs()[0], source.getSampleOutputs()[0]);  // read in place
        EXPECT_EQ(listener.getOwnSampleInput(0), nullptr);
        graph.unlink(link);
        EXPECT_EQ(listener.getSampleInputs()[0], zeros);
        EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 0.25f);
    }
    EXPECT_TRUE(allZero(zeros, graph.blockSize()));
}

TEST(GizmolInputRowsTest, OneTwoOneNoneLinksSumThenReadInPlaceThenSilence) {
    TestGraph graph;
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.5f);
    ReadingProbe& listener = graph.add<ReadingProbe>(sampleCounts(1, 1));
    // Captured while nothing is linked, so it is the shared row of zeros.
    float* zeros = listener.getSampleInputs()[0];

    LinkDescription fromA = graph.link(a, 0, listener, 0);
    EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 1.0f);
    EXPECT_EQ(listener.getOwnSampleInput(0), nullptr);

    // A second link on the same input makes the listener take a row of its own to sum into.
    LinkDescription fromB = graph.link(b, 0, listener, 0);
    float* own = listener.getOwnSampleInput(0);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, zeros);
    {
        RealtimeWatch watch;
        for (int block = 0; block < 3; ++block) {  // summed afresh each block, not on top of the last
            float* out = graph.runBlock(listener);
            // 1.0 + 2.5 gives 3.5 in every block. A sum added onto the previous block's total
            // would read 7.0 in the second block.
            EXPECT_FLOAT_EQ(out[0], 3.5f);
            EXPECT_FLOAT_EQ(out[graph.blockSize() - 1], 3.5f);
        }
        EXPECT_EQ(listener.getSampleInputs()[0], own);
        EXPECT_EQ(watch.allocations(), 0u);
        // Besides allocating nothing, the summing blocks take no lock.
        EXPECT_EQ(watch.lockCalls(), 0u);
    }

    graph.unlink(fromA);
    EXPECT_EQ(listener.getOwnSampleInput(0), nullptr);  // the row of the sum is given up
    EXPECT_EQ(listener.getSampleInputs()[0], zeros);     // and nothing points at it
    EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 2.5f);
    // With one link left, the input reads b's output row directly, not a copy.
    EXPECT_EQ(listener.getSampleInputs()[0], b.getSampleOutputs()[0]);

    graph.unlink(fromB);
    EXPECT_EQ(listener.getSampleInputs()[0], zeros);
    EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 0.0f);
    EXPECT_TRUE(allZero(zeros, graph.blockSize()));
}

TEST(GizmolInputRowsTest, InactiveProducerGivesSilenceAlonePartOfASumOrAfterASum) {
    TestGraph graph;
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.0f);
    ReadingProbe& single = graph.add<ReadingProbe>(sampleCounts(1, 1));
    ReadingProbe& summed = graph.add<ReadingProbe>(sampleCounts(1, 1));
    float* zeros = single.getSampleInputs()[0];
    graph.link(a, 0, single, 0);
    graph.link(a, 0, summed, 0);
    graph.link(b, 0, summed, 0);
    EXPECT_FLOAT_EQ(graph.runBlock(single)[0], 1.0f);
    // runBlock advances the graph time, so it is rewound to run summed over the same block as
    // single.
    graph.setTime(0);
    EXPECT_FLOAT_EQ(graph.runBlock(summed)[0], 3.0f);

    // With both producers inactive, a single link and a sum both read silence.
    a.setActive(false);
    b.setActive(false);
    EXPECT_FLOAT_EQ(graph.runBlock(single)[0], 0.0f);
    EXPECT_EQ(single.getSampleInputs()[0], zeros);
    // Rewound by one block so summed covers the same block start single just ran.
    graph.setTime(graph.time() - graph.blockSize());
    EXPECT_FLOAT_EQ(graph.runBlock(summed)[0], 0.0f);
    EXPECT_TRUE(allZero(zeros, graph.blockSize()));

    b.setActive(true);
    // Only b is active, so the sum is 2.0 alone.
    EXPECT_FLOAT_EQ(graph.runBlock(summed)[0], 2.0f);
    a.setActive(true);
    EXPECT_FLOAT_EQ(graph.runBlock(single)[0], 1.0f);
}

TEST(GizmolInputRowsTest, ChannelRebuildKeepsLinkCountsAndTheSum) {
    TestGraph graph;
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.0f);
    ReadingProbe& listener = graph.add<ReadingProbe>(sampleCounts(1, 1));
    LinkDescription fromA = graph.link(a, 0, listener, 0);
    LinkDescription fromB = graph.link(b, 0, listener, 0);
    EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 3.0f);

    // More inputs: the summed one keeps its count and gets a row to sum into again; the new one reads zeros.
    ASSERT_TRUE(listener.rebuildChannels(sampleCounts(2, 1)));
    // The rebuild keeps the count of 2 on input 0, and the new input 1 starts at 0.
    EXPECT_EQ(listener.getInputChannels()[0].linkCount, 2);
    EXPECT_EQ(listener.getInputChannels()[1].linkCount, 0);
    ASSERT_NE(listener.getOwnSampleInput(0), nullptr);
    EXPECT_EQ(listener.getOwnSampleInput(1), nullptr);
    EXPECT_TRUE(listener.isSampleInputLinked(0));
    for (int block = 0; block < 2; ++block) EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 3.0f);

    // Back to one link after the rebuild: read in place; then none: silence.
    graph.unlink(fromB);
    EXPECT_EQ(listener.getOwnSampleInput(0), nullptr);
    EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 1.0f);
    EXPECT_EQ(listener.getSampleInputs()[0], a.getSampleOutputs()[0]);
    graph.unlink(fromA);
    EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 0.0f);
    // Both unlinked inputs now point at the same shared row.
    EXPECT_EQ(listener.getSampleInputs()[0], listener.getSampleInputs()[1]);

    // A rebuild with one link keeps it reading in place.
    graph.link(a, 0, listener, 1);
    ASSERT_TRUE(listener.rebuildChannels(sampleCounts(2, 2)));
    EXPECT_EQ(listener.getInputChannels()[1].linkCount, 1);
    EXPECT_EQ(listener.getOwnSampleInput(1), nullptr);
    EXPECT_FLOAT_EQ(graph.runBlock(listener)[0], 1.0f);
    EXPECT_EQ(listener.getSampleInputs()[1], a.getSampleOutputs()[0]);
}

TEST(GizmolInputRowsTest, SpectralInputsReadSharedZerosAndOwnFramesOnlyWhileSummed) {
    TestGraph graph(256, 256, 8);  // 8 frames per block
    ChannelCounts out;
    // p and q each offer one frequency output. The listener has frequency and magnitude inputs and
    // one sample output.
    out.frequencyOut = 1;
    ChannelCounts in;
    in.frequencyIn = 1;
    in.magnitudeIn = 1;
    in.sampleOut = 1;
    ProbeGizmol& p = graph.add<ProbeGizmol>(out, 1.0f);
    ProbeGizmol& q = graph.add<ProbeGizmol>(out, 2.0f);
    ReadingProbe& listener = graph.add<ReadingProbe>(in);
    const int frames = listener.getFramesPerBlock();
    // Frame 0 of the unlinked magnitude input. Every frame of both kinds is expected to point at
    // this one row.
    float* zeros = listener.getMagnitudeInputs()[0][0];
    for (int f = 0; f < frames; ++f) {
        EXPECT_EQ(listener.getMagnitudeInputs()[0][f], zeros);
        EXPECT_EQ(listener.getFrequencyInputs()[0][f], zeros);
    }

    LinkDescription fromP = graph.link(p, 0, listener, 0);
    graph.runBlock(listener);
    EXPECT_FLOAT_EQ(listener.lastFrequencyIn(), 1.0f);
    // Frame 7, the last of 8 frames, reads p's frame directly.
    EXPECT_EQ(listener.getFrequencyInputs()[0][7], p.getFrequencyOutputs()[0][7]);

    LinkDescription fromQ = graph.link(q, 0, listener, 0);
    {
        RealtimeWatch watch;
        for (int block = 0; block < 3; ++block) {
            graph.runBlock(listener);
            // 1.0 + 2.0 summed into the listener's own frames.
            EXPECT_FLOAT_EQ(listener.lastFrequencyIn(), 3.0f);
        }
        EXPECT_EQ(watch.allocations(), 0u);
    }
    float* own = listener.getFrequencyInputs()[0][7];
    EXPECT_NE(own, zeros);
    EXPECT_NE(own, p.getFrequencyOutputs()[0][7]);
    EXPECT_EQ(own[0], 0.0f);  // zeroed after the block for the next sum

    graph.unlink(fromP);
    // Right after the unlink, every frame points back at the zeros until a block runs.
    for (int f = 0; f < frames; ++f) EXPECT_EQ(listener.getFrequencyInputs()[0][f], zeros);
    graph.runBlock(listener);
    EXPECT_FLOAT_EQ(listener.lastFrequencyIn(), 2.0f);
    // With only q left, frame 7 reads q's frame in place.
    EXPECT_EQ(listener.getFrequencyInputs()[0][7], q.getFrequencyOutputs()[0][7]);
    graph.unlink(fromQ);
    graph.runBlock(listener);
    EXPECT_FLOAT_EQ(listener.lastFrequencyIn(), 0.0f);
    for (int f = 0; f < frames; ++f) EXPECT_EQ(listener.getFrequencyInputs()[0][f], zeros);
    // The shared row is checked over a whole frame length.
    EXPECT_TRUE(allZero(zeros, listener.getFrameLength()));
}

TEST(GizmolInputRowsTest, CompiledScheduleReadsZerosForUnlinkedInputsBesideResolvedOnes) {
    TestGraph graph;
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.5f);
    ReadingProbe& middle = graph.add<ReadingProbe>(sampleCounts(2, 1));
    ReadingProbe& sink = graph.add<ReadingProbe>(sampleCounts(1, 0));
    graph.link(a, 0, middle, 0);
    graph.link(middle, 0, sink, 0);
    // Schedules are refreshed after the links are made, so the sink's pull goes through a current
    // compiled schedule.
    Gizmol::refreshBlockSchedules();
    ASSERT_TRUE(sink.hasCurrentBlockSchedule());
    float buffer[64];
    for (int block = 0; block < 3; ++block) {
        std::fill(buffer, buffer + 64, 0.0f);
        {
            // The pull runs under the block lock, and the guard must actually hold it.
            BlockLockGuard guard;
            ASSERT_TRUE(guard.ownsLock());
            // The start time goes 0, 64, 128 across the three blocks, with a fresh zeroed buffer
            // each time.
            sink.pullInput(0, block * 64, buffer);
        }
        EXPECT_FLOAT_EQ(buffer[0], 1.5f);
        // Middle's linked input 0 reads a's output in place, and its unlinked input 1 reads zeros
        // with no row of its own.
        EXPECT_EQ(middle.getSampleInputs()[0], a.getSampleOutputs()[0]);
        EXPECT_TRUE(allZero(middle.getSampleInputs()[1], 64));
        EXPECT_EQ(middle.getOwnSampleInput(1), nullptr);
    }
}

}  // namespace
}  // namespace sarnox
