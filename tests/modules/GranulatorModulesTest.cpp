// The audio file granulator and the buffer granulator: fade tables, grain timing, repeatable runs, the
// pooled-file choice, freeze and stop, and a parameter fuzz over both.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Parameter.h"
#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"
#include "modules/AudioFileGranulator.h"
#include "modules/BufferGranulator.h"
#include "modules/GrainEngine.h"
#include "modules/ModuleTestHelpers.h"
#include "platform/Random.h"
#include "support/RealtimeCheck.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::render;
using test::setAndNotify;
using test::TestGraph;

TEST(GrainEngine, FadeTablesRiseAsRaisedCosines) {
    // Preset to -1 so that a slot the fill skips fails the checks instead of passing as 0.
    std::vector<float> table(4, -1.0f);
    fillFadeTable(table.data(), 4);
    EXPECT_FLOAT_EQ(table[0], 0.0f);
    EXPECT_NEAR(table[1], 0.14644661f, 1e-6f);
    EXPECT_FLOAT_EQ(table[2], 0.5f);
    EXPECT_NEAR(table[3], 0.85355339f, 1e-6f);
    fillFadeTable(table.data(), 1);  // a one-sample crossfade: weight 0
    EXPECT_FLOAT_EQ(table[0], 0.0f);
}

// wrapInto must behave as a true modulo rather than a truncating one, so -0.5 with a wrap of 10
// gives 9.5 and -35 gives 5. Non-finite positions and wraps of 0 or 1 must still land in range.
TEST(GrainEngine, StartsAndPositionsWrapIntoTheFrames) {
    using Engine = GrainEngine<false>;
    const struct {
        double position, wrap, expected;
    } cases[] = {{5.0, 10.0, 5.0},   {10.0, 10.0, 0.0}, {12.5, 10.0, 2.5},  {-0.5, 10.0, 9.5},
                 {35.0, 10.0, 5.0},  {-35.0, 10.0, 5.0}, {1e30, 10.0, -1.0}, {NAN, 10.0, 0.0},
                 {3.0, 0.0, 0.0},    {-2.0, 1.0, 0.0}};
    // Every case must come out non-negative. Where the wrap is positive, the result must also be
    // below the wrap, so the wrap-0 case only has to give 0.
    for (const auto& c : cases) {
        const float wrapped = Engine::wrapInto(c.position, c.wrap);
        EXPECT_GE(wrapped, 0.0f) << c.position;
        if (c.wrap > 0.0) EXPECT_LT(wrapped, c.wrap) << c.position;
        // An expected value below zero marks a case that is checked only for range, here the 1e30
        // position.
        if (c.expected >= 0.0) EXPECT_NEAR(wrapped, c.expected, 1e-4) << c.position;
    }
}

// The media pool is a process-wide instance, so it is emptied both before and after each test.
// Without this, use counts and choice lists would carry over from one test to the next.
class GranulatorTest : public ::testing::Test {
protected:
    GranulatorTest() { MediaPool::instance().unloadAll(); }
    ~GranulatorTest() override { MediaPool::instance().unloadAll(); }

    /// A pooled file of the frames and channels (ramp samples); its short name.
    std::string pooled(const std::string& name, long frames, int channels = 1) {
        const std::string path = folder.file(name);
        test::writeRampFile(path, frames, channels);
        // The pool's load prints to stdout, and the capture keeps that output out of the test log.
        // GetCapturedStdout both ends the capture and throws away the text.
        testing::internal::CaptureStdout();
        const MediaLoadResult result = MediaPool::instance().load(path);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, MediaLoadResult::Loaded);
        // The short name is the string that choose() writes into the wave-file parameter.
        return MediaPool::instance().shortName(path);
    }

    // Setting the string alone is not enough: the tests check phase and use counts only after the
    // notify call.
    static void choose(Gizmol& module, const std::string& name) {
        module.setParameterString(AudioFileGranulator::WaveFileParameter, name);
        module.notifyParameterChanged(AudioFileGranulator::WaveFileParameter);
    }

    test::TempDir folder;
};

TEST_F(GranulatorTest, WithoutAFileBothOutputsAreSilent) {
    TestGraph graph(64);
    auto& granulator = graph.add<AudioFileGranulator>();
    const auto out = render(graph, granulator, 3);
    for (const auto& channel : out)
        for (float y : channel) ASSERT_EQ(y, 0.0f);
}

// Minimum and maximum lengths are both 1000, so every grain has the same length, and only Stretch2
// sets how far each start advances.
TEST_F(GranulatorTest, EachGrainStartsStretchTwoTimesTheGrainLengthAfterThePrevious) {
    TestGraph graph(64);
    const std::string name = pooled("long.wav", 200000);
    auto& granulator = graph.add<AudioFileGranulator>();
    setAndNotify(granulator, AudioFileGranulator::MinStaticLengthParameter, 1000.0f);
    setAndNotify(granulator, AudioFileGranulator::MaxStaticLengthParameter, 1000.0f);
    setAndNotify(granulator, AudioFileGranulator::FadeParameter, 1000.0f);
    setAndNotify(granulator, AudioFileGranulator::Stretch1Parameter, 0.0f);
    setAndNotify(granulator, AudioFileGranulator::Stretch2Parameter, 0.01f);
    choose(granulator, name);
    // Choosing a file puts the engine in phase 2 before any block has run.
    ASSERT_EQ(granulator.engine().phase(), 2);
    std::vector<float> starts;
    int previousPhase = granulator.engine().phase();
    for (int block = 0; block < 400; ++block) {
        render(graph, granulator, 1);
        const int phase = granulator.engine().phase();
        // A grain start is recorded only on a change of phase into 0 or 1. 400 blocks of 64 frames
        // are enough for at least ten of them.
        if (phase != previousPhase && (phase == 0 || phase == 1)) starts.push_back(granulator.engine().lastGrainStart());
        previousPhase = phase;
    }
    // The first grain has a steady count of 0: 1000 x 0.01 = 10; every later one 2000 x 0.01 = 20.
    ASSERT_GE(starts.size(), 10u);
    EXPECT_FLOAT_EQ(starts[0], 10.0f);
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_FLOAT_EQ(starts[i] - starts[i - 1], 20.0f) << i;
}

// Each run builds a fresh graph and seeds the generator after choosing the file, so both runs draw
// the same numbers from the first rendered block onward.
TEST_F(GranulatorTest, ASeededGeneratorMakesTheRunRepeatable) {
    const std::string name = pooled("seeded.wav", 5000, 2);
    auto run = [&] {
        TestGraph graph(64);
        auto& granulator = graph.add<AudioFileGranulator>();
        setAndNotify(granulator, AudioFileGranulator::FadeParameter, 300.0f);
        setAndNotify(granulator, AudioFileGranulator::MaxStaticLengthParameter, 400.0f);
        choose(granulator, name);
        Random::seed(12345);
        return render(graph, granulator, 40);
    };
    const auto first = run();
    const auto second = run();
    EXPECT_EQ(first, second);
    // This guards against the two runs matching only because both are silent.
    bool sound = false;
    for (float y : first[0]) sound = sound || y != 0.0f;
    EXPECT_TRUE(sound);
}

TEST_F(GranulatorTest, NoGrainIsSilentAtTheTopThresholdAndAMonoFileFeedsBothOutputs) {
    TestGraph graph(64);
    const std::string name = pooled("mono.wav", 3000);
    auto& granulator = graph.add<AudioFileGranulator>();
    // At 32767 every grain sounds. The ramp file makes output zeros rare, so they are counted.
    setAndNotify(granulator, AudioFileGranulator::ZeroPercentParameter, 32767.0f);
    setAndNotify(granulator, AudioFileGranulator::FadeParameter, 100.0f);
    setAndNotify(granulator, AudioFileGranulator::MaxStaticLengthParameter, 200.0f);
    choose(granulator, name);
    const auto out = render(graph, granulator, 60);
    // A mono file must give identical left and right outputs.
    EXPECT_EQ(out[0], out[1]);
    int zeros = 0;
    for (float y : out[0]) zeros += y == 0.0f;
    EXPECT_LT(zeros, 20);  // the ramp crosses 0 only now and then
    setAndNotify(granulator, AudioFileGranulator::ZeroPercentParameter, 0.0f);
    render(graph, granulator, 20);  // lets the grains drawn before the change end
    const auto silent = render(graph, granulator, 60);
    zeros = 0;
    for (float y : silent[0]) zeros += y == 0.0f;
    // 60 blocks of 64 frames give 3840 samples, so more than 3456 of them must be exactly zero.
    EXPECT_GT(zeros, static_cast<int>(silent[0].size()) * 9 / 10);
}

// The choice list begins with the padded "None" entry, then the pooled files in load order. It
// follows loads and unloads without the module being touched.
TEST_F(GranulatorTest, TheChoiceHoldsOneUseFollowsThePoolAndRestartsTheCycle) {
    MediaPool& pool = MediaPool::instance();
    const std::string first = pooled("first.wav", 2000);
    TestGraph graph(64);
    auto& granulator = graph.add<AudioFileGranulator>();
    const Parameter* wave = granulator.getParameter(AudioFileGranulator::WaveFileParameter);
    EXPECT_EQ(wave->getChoices(), (std::vector<std::string>{"        None", "first.wav"}));
    const std::string second = pooled("second.wav", 2000);
    EXPECT_EQ(wave->getChoices(), (std::vector<std::string>{"        None", "first.wav", "second.wav"}));

    choose(granulator, first);
    EXPECT_EQ(pool.useCount(folder.file("first.wav")), 1);
    render(graph, granulator, 10);
    choose(granulator, second);
    // Switching files restarts the cycle: phase 2 again and a last grain start of 0. At the same
    // time the first file is released and the second is taken.
    EXPECT_EQ(granulator.engine().phase(), 2);
    EXPECT_EQ(granulator.engine().lastGrainStart(), 0.0f);
    EXPECT_EQ(pool.useCount(folder.file("first.wav")), 0);
    EXPECT_EQ(pool.useCount(folder.file("second.wav")), 1);
    // Unloading succeeds only when nothing uses the file; the second file is still held.
    EXPECT_TRUE(pool.unload(folder.file("first.wav")));
    EXPECT_EQ(wave->getChoices(), (std::vector<std::string>{"        None", "second.wav"}));
    EXPECT_FALSE(pool.unload(folder.file("second.wav")));  // in use

    // Only destroying the removed module drops its hold, after which the second file can be
    // unloaded.
    std::unique_ptr<Gizmol> gone = graph.remove(granulator);
    gone.reset();
    EXPECT_EQ(pool.useCount(folder.file("second.wav")), 0);
    EXPECT_TRUE(pool.unload(folder.file("second.wav")));
}

// A name that the pool does not hold yet leaves the file null. Pooling that name later makes the
// module take it, with a use count of 1 and no new choose call.
TEST_F(GranulatorTest, AFileChosenBeforeItIsPooledIsTakenWhenItArrives) {
    TestGraph graph(64);
    auto& granulator = graph.add<AudioFileGranulator>();
    choose(granulator, "later.wav");
    EXPECT_EQ(granulator.file(), nullptr);
    pooled("later.wav", 1000);
    ASSERT_NE(granulator.file(), nullptr);
    EXPECT_EQ(MediaPool::instance().useCount(folder.file("later.wav")), 1);
}

// The value is set without a notify, as a layout does. Adopting the module into the graph must
// still build a 500-sample fade, whose midpoint at index 250 is 0.5.
TEST_F(GranulatorTest, FadeOfALoadedLayoutAppliesFromTheFirstBlock) {
    TestGraph graph(64);
    auto granulator = std::make_unique<AudioFileGranulator>();
    granulator->setParameterFloat(AudioFileGranulator::FadeParameter, 500.0f);  // as a layout sets it
    auto& placed = static_cast<AudioFileGranulator&>(graph.adopt(std::move(granulator)));
    EXPECT_EQ(placed.fadeLength(), 500);
    EXPECT_FLOAT_EQ(placed.fadeTable()[250], 0.5f);
    setAndNotify(placed, AudioFileGranulator::FadeParameter, 0.0f);
    // A fade of 0 is raised to a length of 1.
    EXPECT_EQ(placed.fadeLength(), 1);
}

/// Random parameter values (inside and beyond the ranges, NaN) over files of 1 to 3 frames and a longer one:
/// every read stays inside the arrays (AddressSanitizer) and every sample is finite.
TEST_F(GranulatorTest, ParameterFuzzOverBothGranulatorsStaysInsideTheirBuffers) {
    // Files of one to three frames test reads at the very edges of a file. The file with two
    // frames and the one with 700 are stereo.
    const std::vector<std::string> names = {pooled("one.wav", 1), pooled("two.wav", 2, 2), pooled("three.wav", 3),
                                            pooled("more.wav", 700, 2)};
    TestGraph graph(64);
    auto& fileGranulator = graph.add<AudioFileGranulator>();
    auto& bufferGranulator = graph.add<BufferGranulator>();
    // The buffer granulator records steady values of 0.5 and -0.25 from both source channels.
    auto& source = graph.add<test::ScriptedSource>(2);
    source.hold(0, 0.5f);
    source.hold(1, -0.25f);
    graph.link(source, 0, bufferGranulator, 0);
    graph.link(source, 1, bufferGranulator, 1);
    // The seed makes the sequence of draws, and so any failure, repeat from run to run.
    Random::seed(99);
    // Of ten possible kinds, one returns NaN, one far above the maximum, one below the minimum and
    // one exactly the maximum. The other six fall inside the parameter's range.
    auto draw = [](float low, float high) {
        const int kind = Random::next() % 10;
        if (kind == 0) return NAN;
        if (kind == 1) return high * 3.0f + 7.0f;
        if (kind == 2) return low - 5.0f;
        if (kind == 3) return high;
        return low + (high - low) * static_cast<float>(Random::next()) / 32767.0f;
    };
    for (int round = 0; round < 60; ++round) {
        // The rounds cycle through the four files in turn.
        choose(fileGranulator, names[round % names.size()]);
        // The loop walks every id from MinStaticLength to Fade, so those parameter ids must be
        // consecutive.
        for (int id = AudioFileGranulator::MinStaticLengthParameter; id <= AudioFileGranulator::FadeParameter; ++id) {
            const Parameter* p = fileGranulator.getParameter(id);
            setAndNotify(fileGranulator, id, draw(p->getMin(), p->getMax()));
        }
        // Whatever the loop drew for Stretch1 is replaced here: 2 on every third round, 1
        // otherwise.
        setAndNotify(fileGranulator, AudioFileGranulator::Stretch1Parameter, round % 3 == 0 ? 2.0f : 1.0f);
        for (int id = BufferGranulator::MinStaticLengthParameter; id <= BufferGranulator::FadeParameter; ++id) {
            const Parameter* p = bufferGranulator.getParameter(id);
            setAndNotify(bufferGranulator, id, draw(p->getMin(), p->getMax()));
        }
        // Freeze is switched on for odd rounds and off for even ones.
        setAndNotify(bufferGranulator, BufferGranulator::FreezeParameter, static_cast<float>(round % 2));
        for (auto* module : {static_cast<Gizmol*>(&fileGranulator), static_cast<Gizmol*>(&bufferGranulator)}) {
            const auto out = render(graph, *module, 3);
            for (const auto& channel : out)
                for (float y : channel) ASSERT_TRUE(std::isfinite(y)) << round;
        }
    }
}

// The first block is rendered before the watch begins, so whatever the module does on that block
// is not checked; only the 50 blocks after it are.
TEST_F(GranulatorTest, GrainsOfAPooledFileNeitherAllocateNorLock) {
    TestGraph graph(64);
    const std::string name = pooled("watched.wav", 4000, 2);
    auto& granulator = graph.add<AudioFileGranulator>();
    setAndNotify(granulator, AudioFileGranulator::FadeParameter, 200.0f);
    setAndNotify(granulator, AudioFileGranulator::MaxStaticLengthParameter, 300.0f);
    choose(granulator, name);
    render(graph, granulator, 1);
    test::RealtimeWatch watch;
    render(graph, granulator, 50);
    EXPECT_TRUE(watch.clean());
}

// The ring holds 100 blocks of 64 frames, 6400 samples per channel.
TEST(BufferGranulator, RecordsTheLastHundredBlocksAndFreezeKeepsThem) {
    TestGraph graph(64);
    auto& granulator = graph.add<BufferGranulator>();
    auto& source = graph.add<test::ScriptedSource>(2);
    graph.link(source, 0, granulator, 0);
    graph.link(source, 1, granulator, 1);
    EXPECT_EQ(granulator.ring(0).size(), 6400u);
    EXPECT_EQ(granulator.fadeLength(), 6400);  // the default fade is the whole ring
    std::vector<float> ramp(64);
    for (int i = 0; i < 64; ++i) ramp[i] = static_cast<float>(i);
    // Channel 0 plays the 0-63 ramp and then holds 0.5; channel 1 holds -0.5 from the start.
    source.play(0, ramp, 0.5f);
    source.play(1, {}, -0.5f);
    render(graph, granulator, 1);
    EXPECT_EQ(granulator.writeSlot(), 1);
    EXPECT_EQ(std::vector<float>(granulator.ring(0).begin(), granulator.ring(0).begin() + 64), ramp);
    render(graph, granulator, 100);
    EXPECT_EQ(granulator.writeSlot(), 1);  // wrapped from 99 to 0
    // 101 blocks have been written, so the slot is 101 % 100 = 1. Slot 0 was last written by block
    // 101, which carried 0.5.
    EXPECT_EQ(granulator.ring(0)[0], 0.5f);
    // The last sample of slot 99 belongs to a block written entirely at -0.5.
    EXPECT_EQ(granulator.ring(1)[6399], -0.5f);

    // Freezing comes before the source drops to 0, so the copy taken here must survive the blocks
    // that follow.
    setAndNotify(granulator, BufferGranulator::FreezeParameter, 1.0f);
    source.hold(0, 0.0f);
    source.hold(1, 0.0f);
    const std::vector<float> kept = granulator.ring(0);
    // Every grain is sounding and the frozen ring is 0.5 throughout: the output is 0.5.
    setAndNotify(granulator, BufferGranulator::ZeroPercentParameter, 32767.0f);
    // 200 blocks run first, and only the 20 blocks after them are checked.
    render(graph, granulator, 200);
    const auto out = render(graph, granulator, 20);
    // While frozen, the ring is neither written nor advanced.
    EXPECT_EQ(granulator.ring(0), kept);
    EXPECT_EQ(granulator.writeSlot(), 1);
    for (float y : out[0]) ASSERT_NEAR(y, 0.5f, 1e-6f);
    for (float y : out[1]) ASSERT_NEAR(y, -0.5f, 1e-6f);

    // Clearing empties both rings but keeps the write slot at 1.
    granulator.clearOutputs();  // processing stopped
    for (float y : granulator.ring(0)) ASSERT_EQ(y, 0.0f);
    for (float y : granulator.ring(1)) ASSERT_EQ(y, 0.0f);
    EXPECT_EQ(granulator.writeSlot(), 1);
    const auto after = render(graph, granulator, 5);
    for (float y : after[0]) ASSERT_EQ(y, 0.0f);  // frozen and emptied: silence
}

// Fade changes refill the same storage instead of replacing it, so a pointer taken earlier stays
// valid.
TEST(BufferGranulator, AShorterFadeUsesTheStartOfTheTableItWasMadeWith) {
    TestGraph graph(64);
    auto& granulator = graph.add<BufferGranulator>();
    const float* table = granulator.fadeTable();
    setAndNotify(granulator, BufferGranulator::FadeParameter, 4.0f);
    EXPECT_EQ(granulator.fadeTable(), table);
    EXPECT_EQ(granulator.fadeLength(), 4);
    // The table at index 2 now holds 0.5, the midpoint of a 4-sample fade as in the first test, so
    // the contents were rebuilt for the new length.
    EXPECT_FLOAT_EQ(table[2], 0.5f);
    setAndNotify(granulator, BufferGranulator::FadeParameter, 0.0f);
    EXPECT_EQ(granulator.fadeLength(), 1);
    // An oversized fade is clamped to the 6400-sample ring.
    setAndNotify(granulator, BufferGranulator::FadeParameter, 1e9f);
    EXPECT_EQ(granulator.fadeLength(), 6400);
    EXPECT_EQ(granulator.fadeTable(), table);
}

}  // namespace
}  // namespace sarnox
