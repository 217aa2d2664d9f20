// The controller creator: control changes from a controller-number signal and a value signal, at most a few per block.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "midi/MIDICCCreator.h"
#include "midi/MidiStreamTestRig.h"
#include "modules/ModuleTestHelpers.h"

namespace sarnox {
namespace {

using test::Bytes;
using test::bytesOf;

/// A controller creator fed by two scripted signals at a block size.
struct CreatorRig {
    // The members are built in declaration order. The graph is constructed from blockSize before
    // source and creator are added to it.
    test::TestGraph graph;
    test::ScriptedSource& source = graph.add<test::ScriptedSource>(2);
    MIDICCCreator& creator = graph.add<MIDICCCreator>();

    explicit CreatorRig(int blockSize = 256) : graph(blockSize) {
        // Source channel 0 feeds the controller number and channel 1 feeds the normalized value.
        graph.link(source, 0, creator, 0);
        graph.link(source, 1, creator, 1);
    }
    MidiEventList run() { return graph.runMidiBlock(creator); }
};

TEST(MIDICCCreatorTest, ShapeAndMessageLimit) {
    CreatorRig rig;
    EXPECT_EQ(rig.creator.getType(), "com.sarnox.MIDICCCreator");
    EXPECT_EQ(rig.creator.getNamePrefix(), "MIDI CC Creator");
    EXPECT_EQ(rig.creator.getGuiKind(), GuiKind::None);
    EXPECT_EQ(rig.creator.getInputChannels()[0].longName, "CC Number [0,127]");
    EXPECT_EQ(rig.creator.getInputChannels()[1].longName, "CC Normalized Value [0,1]");
    EXPECT_EQ(rig.creator.messagesPerBlock(), 6);
    struct Case {
        int rate, block, limit;
    };
    // These cases fit one message per millisecond of block, rounded up, with at least one. 256
    // samples at 44100 Hz is 5.8 ms, giving 6. 64 at 48000 Hz is 1.33 ms, giving 2. A rate of 0
    // still gives 1.
    for (const Case& c : {Case{44100, 256, 6}, Case{44100, 32, 1}, Case{48000, 64, 2}, Case{8000, 256, 32},
                          Case{192000, 32, 1}, Case{0, 256, 1}})
        EXPECT_EQ(MIDICCCreator::messageLimit(c.rate, c.block), c.limit) << c.rate << " " << c.block;
}

TEST(MIDICCCreatorTest, AChangedValueGoesOutOnceAtItsSample) {
    CreatorRig rig;
    // 7.4 is held to controller 7 for the whole block.
    rig.source.hold(0, 7.4f);
    std::vector<float> values(256, 0.5f);
    // The first ten samples are 0, which counts as already sent, so the first change is at sample
    // 10.
    for (int i = 0; i < 10; ++i) values[static_cast<std::size_t>(i)] = 0.0f;
    rig.source.play(1, values, 0.5f);
    MidiEventList out = rig.run();
    EXPECT_EQ(bytesOf(out), (std::vector<Bytes>{{0xB0, 7, 63}}));  // 0.5 * 127 = 63.5, truncated
    EXPECT_EQ(out[0].sampleOffset, 10u);
    EXPECT_TRUE(rig.run().empty());  // unchanged
}

TEST(MIDICCCreatorTest, ValuesAndControllerNumbersAreHeldToDataBytes) {
    struct Case {
        float number, value;
        std::vector<Bytes> out;
    };
    // Controller numbers round to nearest, half to even (2.5 becomes 2, 3.5 becomes 4). Values
    // truncate after scaling by 127 (0.999 gives 126.87, so 126). A number that rounds past 127, a
    // negative or non-finite number, or a NaN value produces nothing.
    const Case cases[] = {
        {3.0f, 1.0f, {{0xB0, 3, 127}}},   {3.0f, 0.999f, {{0xB0, 3, 126}}}, {2.5f, 0.5f, {{0xB0, 2, 63}}},
        {3.5f, 0.5f, {{0xB0, 4, 63}}},    {127.0f, 5.0f, {{0xB0, 127, 127}}},  // value above 1: 127
        {3.0f, -1.0f, {}},                // below 0: 0, as already sent
        {-3.0f, 1.0f, {}},                {127.6f, 1.0f, {}},  {128.0f, 1.0f, {}}, {NAN, 1.0f, {}},
        {INFINITY, 1.0f, {}},             {3.0f, NAN, {}},
    };
    for (const Case& c : cases) {
        CreatorRig rig;
        rig.source.hold(0, c.number);
        rig.source.hold(1, c.value);
        EXPECT_EQ(bytesOf(rig.run()), c.out) << c.number << " " << c.value;
    }
}

TEST(MIDICCCreatorTest, ChangesOverTheBlockLimitGoOutInLaterBlocks) {
    CreatorRig rig(32);  // one message per block at 44100 Hz
    ASSERT_EQ(rig.creator.messagesPerBlock(), 1);
    std::vector<float> numbers(32);
    // The numbers cycle 0, 1, 2, 3, and 0.25 × 127 = 31.75 truncates to 31. Only one of the four
    // controllers fits in each block.
    for (int i = 0; i < 32; ++i) numbers[static_cast<std::size_t>(i)] = static_cast<float>(i % 4);
    rig.source.play(0, numbers, 0.0f);
    rig.source.hold(1, 0.25f);
    MidiEventList out = rig.run();
    EXPECT_EQ(bytesOf(out), (std::vector<Bytes>{{0xB0, 0, 31}}));
    // Controllers 1 to 3 still differ: one per block, at the first sample that allows it.
    rig.source.play(0, numbers, 0.0f);
    out = rig.run();
    EXPECT_EQ(bytesOf(out), (std::vector<Bytes>{{0xB0, 1, 31}}));
    // Controller 1 first appears at sample 1, so that is where its delayed message goes.
    EXPECT_EQ(out[0].sampleOffset, 1u);
    rig.source.play(0, numbers, 0.0f);
    EXPECT_EQ(bytesOf(rig.run()), (std::vector<Bytes>{{0xB0, 2, 31}}));
    rig.source.play(0, numbers, 0.0f);
    EXPECT_EQ(bytesOf(rig.run()), (std::vector<Bytes>{{0xB0, 3, 31}}));
    rig.source.play(0, numbers, 0.0f);
    // After all four controllers have been sent, the same input causes no further messages.
    EXPECT_TRUE(rig.run().empty());
}

}  // namespace
}  // namespace sarnox
