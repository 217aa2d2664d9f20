// Tests of the compiled block schedule: the same blocks as the recursive pull, a flat stack, feedback,
// inactive modules, groups nested ten deep, staleness after a change, and no allocation or lock in a block.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BlockSchedule.h"
#include "engine/BlockScheduleRefresher.h"
#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/GroupConnector.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"
#include "support/TestGraph.h"
#include "tests/engine/GroupTestFixtures.h"

namespace sarnox {
namespace {

using test::describe;
using test::nestGroupsWithProbes;
using test::ProbeGizmol;
using test::RealtimeWatch;
using test::sampleCounts;
using test::TestGraph;

/// A probe that keeps where its stack frame was when it processed.
class StackProbe : public ProbeGizmol {
public:
    explicit StackProbe(float value = 0.0f) : ProbeGizmol(sampleCounts(1, 1), value) {}
    void processSamples(float** inputs, float** outputs, int frames) override {
        frameAddress = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        ProbeGizmol::processSamples(inputs, outputs, frames);
    }
    std::uintptr_t frameAddress = 0;
};

/// One block as a sink runs it in its clock tick: its input pulled into a zeroed buffer.
std::vector<float> sinkBlock(Gizmol& sink, std::int64_t timeSamples, int blockSize) {
    std::vector<float> heard(static_cast<std::size_t>(blockSize), 0.0f);
    BlockLockGuard block;
    EXPECT_TRUE(block.ownsLock());
    sink.pullInput(0, timeSamples, heard.data());
    return heard;
}

/// A ring A -> B -> C -> A with a side source into B, heard at C by a sink, built in a graph of its own.
struct FeedbackRing {
    TestGraph graph;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(1, 1), 1.0f);
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(2, 1), 10.0f);
    ProbeGizmol& c = graph.add<ProbeGizmol>(sampleCounts(1, 1), 100.0f);
    ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));

    FeedbackRing() {
        source.setRamp(1.0f);
        graph.link(a, 0, b, 0);
        graph.link(source, 0, b, 1);
        graph.link(b, 0, c, 0);
        graph.link(c, 0, a, 0);
        graph.link(c, 0, sink, 0);
    }
    std::vector<float> run(int blocks) {
        std::vector<float> heard;
        for (int k = 0; k < blocks; ++k) {
            std::vector<float> block = sinkBlock(sink, static_cast<std::int64_t>(k) * graph.blockSize(),
                                                 graph.blockSize());
            heard.insert(heard.end(), block.begin(), block.end());
        }
        return heard;
    }
};

TEST(BlockScheduleTest, FeedbackRingHearsWhatTheRecursivePullHears) {
    std::vector<float> recursive;
    {
        FeedbackRing ring;
        EXPECT_FALSE(ring.sink.hasCurrentBlockSchedule());
        recursive = ring.run(5);
    }
    FeedbackRing ring;
    Gizmol::refreshBlockSchedules();
    ASSERT_TRUE(ring.sink.hasCurrentBlockSchedule());
    RealtimeWatch watch;
    const std::vector<float> scheduled = ring.run(5);
    EXPECT_TRUE(watch.clean());
    EXPECT_EQ(scheduled, recursive);
    // C closes the ring: A reads C's previous block, and every module ran once per block.
    EXPECT_EQ(ring.a.processCount(), 5);
    EXPECT_EQ(ring.c.processCount(), 5);
    EXPECT_EQ(scheduled.back(), 100.0f + 10.0f + 4.5f + (1.0f + scheduled[3 * ring.graph.blockSize()]));
}

TEST(BlockScheduleTest, TheStepsAreTheRecursivePullsFinishingOrderWithABeginWhereTheLoopCloses) {
    FeedbackRing ring;
    const std::unique_ptr<BlockSchedule> schedule = BlockSchedule::compile(ring.sink, Gizmol::graphVersion());
    ASSERT_NE(schedule, nullptr);
    std::vector<std::pair<Gizmol*, bool>> steps;
    for (const BlockSchedule::Step& step : schedule->steps()) steps.emplace_back(step.module, step.begin);
    const std::vector<std::pair<Gizmol*, bool>> expected = {
        {&ring.c, true}, {&ring.a, false}, {&ring.source, false}, {&ring.b, false}, {&ring.c, false}};
    EXPECT_EQ(steps, expected);
    // A root that its own upstream pulls again has no schedule: its pull stays recursive.
    EXPECT_EQ(BlockSchedule::compile(ring.c, Gizmol::graphVersion()), nullptr);
}

/// A probe that may run in any order, may draw from shared state, and may run side by side with
/// probes of the same kind: side by side it processes every other one itself and leaves the rest.
class MovableProbe : public ProbeGizmol {
public:
    MovableProbe(const ChannelCounts& counts, float value, const void* kind = nullptr, bool shared = false)
        : ProbeGizmol(counts, value), kind_(kind), shared_(shared) {}
    bool runsInAnyOrder() const override { return true; }
    bool drawsFromSharedState() const override { return shared_; }
    const void* sideBySideKind() const override { return kind_; }
    void processSideBySide(Gizmol* const* modules, int count, bool* handled) override {
        ++sideBySideCalls;
        for (int i = 0; i < count; i += 2) {
            modules[i]->processAll();
            handled[i] = true;
        }
    }
    int sideBySideCalls = 0;

private:
    const void* kind_;
    bool shared_;
};

/// The modules of a walk, in order, and the group sizes marked on them.
std::vector<std::pair<Gizmol*, int>> walkOf(const BlockSchedule& schedule) {
    std::vector<std::pair<Gizmol*, int>> walk;
    for (const BlockSchedule::Step& step : schedule.walk()) walk.emplace_back(step.module, step.sideBySide);
    return walk;
}

// Voices source -> middle -> sink: modules that may move go level by level, those of one kind at
// one level side by side; the sink hears what the recursive pull hears, each module once a block.
// Fifty voices span several windows of the regrouping.
TEST(BlockScheduleTest, ModulesThatRunInAnyOrderGoLevelByLevelAndLikeOnesSideBySide) {
    static const char kind = 0;
    struct Voices {
        TestGraph graph;
        std::vector<MovableProbe*> sources, middles;
        ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
        explicit Voices(int count) {
            for (int voice = 0; voice < count; ++voice) {
                sources.push_back(&graph.add<MovableProbe>(sampleCounts(0, 1), 1.0f + voice, &kind));
                sources.back()->setRamp(0.5f);
                middles.push_back(&graph.add<MovableProbe>(sampleCounts(1, 1), 10.0f * (voice + 1), &kind));
                graph.link(*sources.back(), 0, *middles.back(), 0);
                graph.link(*middles.back(), 0, sink, 0);
            }
            // Beyond three voices, the last middle sums two sources: it pulls its links.
            if (count > 3) graph.link(*sources[0], 0, *middles.back(), 0);
        }
        std::vector<float> run(int blocks) {
            std::vector<float> heard;
            for (int k = 0; k < blocks; ++k) {
                const std::vector<float> block = sinkBlock(sink, k * graph.blockSize(), graph.blockSize());
                heard.insert(heard.end(), block.begin(), block.end());
            }
            return heard;
        }
    };
    for (int count : {3, 50}) {
        std::vector<float> recursive;
        {
            Voices voices(count);
            recursive = voices.run(4);
        }
        Voices voices(count);
        Gizmol::refreshBlockSchedules();
        ASSERT_TRUE(voices.sink.hasCurrentBlockSchedule());
        const BlockSchedule& schedule = *voices.sink.getBlockSchedule();
        ASSERT_EQ(schedule.steps().size(), 2u * count);
        EXPECT_EQ(schedule.steps()[1].module, voices.middles[0]);  // the pull order is kept in steps()
        if (count == 3) {
            const std::vector<std::pair<Gizmol*, int>> expected = {
                {voices.sources[0], 3}, {voices.sources[1], 0}, {voices.sources[2], 0},
                {voices.middles[0], 3}, {voices.middles[1], 0}, {voices.middles[2], 0}};
            EXPECT_EQ(walkOf(schedule), expected);
        }
        // Single links from modules of the walk are resolved to their rows; a summed input is not.
        for (const BlockSchedule::Step& step : schedule.walk()) {
            const bool summing = count > 3 && step.module == voices.middles.back();
            EXPECT_EQ(step.resolved, !summing);
            if (step.resolved) {
                const bool isMiddle = std::find(voices.middles.begin(), voices.middles.end(), step.module) !=
                                      voices.middles.end();
                ASSERT_EQ(step.resolvedCount, isMiddle ? 1 : 0);
                if (isMiddle) EXPECT_EQ(schedule.resolvedInputs(step)[0].input, 0u);
            }
        }
        RealtimeWatch watch;
        const std::vector<float> scheduled = voices.run(4);
        EXPECT_TRUE(watch.clean());
        EXPECT_EQ(scheduled, recursive) << count;
        EXPECT_EQ(voices.sources[0]->sideBySideCalls, 4);
        for (MovableProbe* probe : voices.sources) EXPECT_EQ(probe->processCount(), 4);
        for (MovableProbe* probe : voices.middles) EXPECT_EQ(probe->processCount(), 4);
    }
}

// A module that must keep its place pins the walk to the pull order; modules drawing from shared
// state keep their order among themselves.
TEST(BlockScheduleTest, WalkKeepsThePullOrderWhereModulesMayNotMove) {
    {
        TestGraph graph;
        MovableProbe& first = graph.add<MovableProbe>(sampleCounts(0, 1), 1.0f);
        ProbeGizmol& fixed = graph.add<ProbeGizmol>(sampleCounts(1, 1), 2.0f);
        MovableProbe& second = graph.add<MovableProbe>(sampleCounts(0, 1), 3.0f);
        ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
        graph.link(first, 0, fixed, 0);
        graph.link(fixed, 0, sink, 0);
        graph.link(second, 0, sink, 0);
        const std::unique_ptr<BlockSchedule> schedule = BlockSchedule::compile(sink, Gizmol::graphVersion());
        ASSERT_NE(schedule, nullptr);
        const std::vector<std::pair<Gizmol*, int>> expected = {{&first, 0}, {&fixed, 0}, {&second, 0}};
        EXPECT_EQ(walkOf(*schedule), expected);
    }
    for (bool shared : {false, true}) {
        TestGraph graph;
        MovableProbe& source = graph.add<MovableProbe>(sampleCounts(0, 1), 1.0f);
        MovableProbe& drawsAfter = graph.add<MovableProbe>(sampleCounts(1, 1), 2.0f, nullptr, shared);
        MovableProbe& drawsAlone = graph.add<MovableProbe>(sampleCounts(0, 1), 3.0f, nullptr, shared);
        ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
        graph.link(source, 0, drawsAfter, 0);
        graph.link(drawsAfter, 0, sink, 0);
        graph.link(drawsAlone, 0, sink, 0);
        const std::unique_ptr<BlockSchedule> schedule = BlockSchedule::compile(sink, Gizmol::graphVersion());
        ASSERT_NE(schedule, nullptr);
        std::vector<std::pair<Gizmol*, int>> expected = {{&source, 0}, {&drawsAlone, 0}, {&drawsAfter, 0}};
        if (shared) expected = {{&source, 0}, {&drawsAfter, 0}, {&drawsAlone, 0}};
        EXPECT_EQ(walkOf(*schedule), expected) << shared;
    }
}

TEST(BlockScheduleTest, ALongChainRunsOnAFlatStack) {
    TestGraph graph;
    std::vector<StackProbe*> chain;
    for (int i = 0; i < 300; ++i) {
        chain.push_back(&graph.add<StackProbe>(1.0f));
        if (i > 0) graph.link(*chain[i - 1], 0, *chain[i], 0);
    }
    ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
    graph.link(*chain.back(), 0, sink, 0);

    // Recursive: the stack grows with the chain.
    sinkBlock(sink, 0, graph.blockSize());
    const auto spread = [&] {
        std::uintptr_t low = UINTPTR_MAX, high = 0;
        for (const StackProbe* probe : chain) {
            low = std::min(low, probe->frameAddress);
            high = std::max(high, probe->frameAddress);
        }
        return high - low;
    };
    EXPECT_GT(spread(), 300u * 32u);

    Gizmol::refreshBlockSchedules();
    ASSERT_TRUE(sink.hasCurrentBlockSchedule());
    const std::vector<float> heard = sinkBlock(sink, graph.blockSize(), graph.blockSize());
    EXPECT_EQ(spread(), 0u);
    EXPECT_EQ(heard[0], 300.0f);
}

TEST(BlockScheduleTest, AChangeMakesTheScheduleStaleUntilTheNextRefreshAndThePullStaysRight) {
    TestGraph graph;
    ProbeGizmol& one = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& two = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.0f);
    ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
    graph.link(one, 0, sink, 0);
    Gizmol::refreshBlockSchedules();
    ASSERT_TRUE(sink.hasCurrentBlockSchedule());
    EXPECT_EQ(sinkBlock(sink, 0, graph.blockSize())[0], 1.0f);

    // A new link: stale, the recursive pull hears both; after the refresh, so does the schedule.
    graph.link(two, 0, sink, 0);
    EXPECT_FALSE(sink.hasCurrentBlockSchedule());
    EXPECT_EQ(sinkBlock(sink, 64, graph.blockSize())[0], 3.0f);
    Gizmol::refreshBlockSchedules();
    EXPECT_TRUE(sink.hasCurrentBlockSchedule());
    EXPECT_EQ(sinkBlock(sink, 128, graph.blockSize())[0], 3.0f);

    // An inactive producer is a leaf: it neither runs nor is heard.
    two.setActive(false);
    EXPECT_FALSE(sink.hasCurrentBlockSchedule());
    Gizmol::refreshBlockSchedules();
    EXPECT_EQ(sinkBlock(sink, 192, graph.blockSize())[0], 1.0f);
    EXPECT_EQ(two.processCount(), 2);
}

TEST(BlockScheduleTest, TheIdleRefresherCompilesAgainOnlyAfterAnEdit) {
    TestGraph graph;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
    graph.link(source, 0, sink, 0);
    EXPECT_FALSE(sink.hasCurrentBlockSchedule());
    BlockScheduleRefresher::instance().onGuiIdle();
    EXPECT_TRUE(sink.hasCurrentBlockSchedule());
    source.setActive(false);
    EXPECT_FALSE(sink.hasCurrentBlockSchedule());
    BlockScheduleRefresher::instance().onGuiIdle();
    EXPECT_TRUE(sink.hasCurrentBlockSchedule());
}

// Ten groups, each holding the next and a probe that adds 1 after it; a source outside, a sink at the top.
TEST(BlockScheduleTest, GroupsNestedTenDeepRunFromTheirConnectorsSchedules) {
    TestGraph graph;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
    source.setRamp(1.0f);
    GizmolGroup& top = graph.add<GizmolGroup>();
    ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
    std::vector<ProbeGizmol*> probes;
    const std::vector<GizmolGroup*> groups = nestGroupsWithProbes(top, 10, [](int) { return 1.0f; }, &probes);
    ASSERT_FALSE(HasFailure());
    graph.link(source, 0, top, 0);
    graph.link(top, 0, sink, 0);

    EXPECT_EQ(sinkBlock(sink, 0, graph.blockSize())[0], 10.5f);  // recursive
    Gizmol::refreshBlockSchedules();
    ASSERT_TRUE(sink.hasCurrentBlockSchedule());
    for (GizmolGroup* group : groups) EXPECT_TRUE(group->getOutputConnector()->hasCurrentBlockSchedule());
    RealtimeWatch watch;
    for (int block = 1; block < 4; ++block) {
        const std::vector<float> heard = sinkBlock(sink, block * graph.blockSize(), graph.blockSize());
        for (float sample : heard) ASSERT_EQ(sample, 10.5f + static_cast<float>(block)) << block;
    }
    EXPECT_TRUE(watch.clean());
    for (const ProbeGizmol* probe : probes) EXPECT_EQ(probe->processCount(), 4);
}

/// A probe whose block throws while `failing` is set, as a module meeting bad input does.
class FailingProbe : public MovableProbe {
public:
    using MovableProbe::MovableProbe;
    void processSamples(float** inputs, float** outputs, int frames) override {
        if (failing) throw std::runtime_error("Broken module");
        MovableProbe::processSamples(inputs, outputs, frames);
    }
    bool failing = false;
};

// A block that throws reaches the device's guard; the next block runs every module again, whether
// the pull was recursive or walked, in a feedback ring, side by side or inside nested groups.
TEST(BlockScheduleTest, AModuleWhoseBlockThrewRunsAgainInTheNextBlock) {
    static const char kind = 0;
    struct Case {
        const char* name;
        bool scheduled;
    };
    for (const Case& shape : {Case{"chain", false}, Case{"chain", true}, Case{"ring", false}, Case{"ring", true},
                              Case{"side by side", true}, Case{"groups", false}, Case{"groups", true}}) {
        SCOPED_TRACE(std::string(shape.name) + (shape.scheduled ? ", walked" : ", recursive"));
        TestGraph graph;
        ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
        ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
        FailingProbe* failing = nullptr;
        std::vector<Gizmol*> watched = {&source, &sink};
        std::vector<GizmolGroup*> groups;
        const std::string name = shape.name;
        if (name == "chain") {
            failing = &graph.add<FailingProbe>(sampleCounts(1, 1), 1.0f);
            ProbeGizmol& after = graph.add<ProbeGizmol>(sampleCounts(1, 1), 2.0f);
            graph.link(source, 0, *failing, 0);
            graph.link(*failing, 0, after, 0);
            graph.link(after, 0, sink, 0);
            watched.push_back(&after);
        } else if (name == "ring") {
            // a -> failing -> c -> a, heard at c: the walk marks c as pulling before failing runs.
            ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(1, 1), 1.0f);
            failing = &graph.add<FailingProbe>(sampleCounts(2, 1), 10.0f);
            ProbeGizmol& c = graph.add<ProbeGizmol>(sampleCounts(1, 1), 100.0f);
            graph.link(a, 0, *failing, 0);
            graph.link(source, 0, *failing, 1);
            graph.link(*failing, 0, c, 0);
            graph.link(c, 0, a, 0);
            graph.link(c, 0, sink, 0);
            watched.insert(watched.end(), {&a, &c});
        } else if (name == "side by side") {
            for (int voice = 0; voice < 4; ++voice) {
                MovableProbe& probe = voice == 2 ? *(failing = &graph.add<FailingProbe>(sampleCounts(1, 1), 1.0f, &kind))
                                                 : graph.add<MovableProbe>(sampleCounts(1, 1), 1.0f, &kind);
                graph.link(source, 0, probe, 0);
                graph.link(probe, 0, sink, 0);
                watched.push_back(&probe);
            }
        } else {
            GizmolGroup& top = graph.add<GizmolGroup>();
            std::vector<ProbeGizmol*> probes;
            groups = nestGroupsWithProbes(top, 3, [](int) { return 1.0f; }, &probes);
            // The innermost probe hears the group's input through the failing probe.
            GizmolGroup& inner = *groups.back();
            failing = &test::place<FailingProbe>(inner, sampleCounts(1, 1), 1.0f);
            EXPECT_TRUE(inner.removeLink(describe(inner, 0, *probes.back(), 0)));
            EXPECT_TRUE(inner.addLink(describe(inner, 0, *failing, 0)));
            EXPECT_TRUE(inner.addLink(describe(*failing, 0, *probes.back(), 0)));
            graph.link(source, 0, top, 0);
            graph.link(top, 0, sink, 0);
            watched.insert(watched.end(), probes.begin(), probes.end());
            for (GizmolGroup* group : groups)
                watched.insert(watched.end(), {group, group->getInputConnector(), group->getOutputConnector()});
        }
        ASSERT_NE(failing, nullptr);
        watched.push_back(failing);
        if (shape.scheduled) {
            Gizmol::refreshBlockSchedules();
            ASSERT_TRUE(sink.hasCurrentBlockSchedule());
        }

        const int block = graph.blockSize();
        sinkBlock(sink, 0, block);
        failing->failing = true;
        EXPECT_THROW(sinkBlock(sink, block, block), std::runtime_error);
        for (Gizmol* module : watched) EXPECT_FALSE(module->isPulling()) << module->getType();
        for (GizmolGroup* group : groups) EXPECT_FALSE(group->isProcessing());

        failing->failing = false;
        const int before = failing->processCount();
        sinkBlock(sink, 2 * block, block);
        EXPECT_EQ(failing->processCount(), before + 1);
        // The sink pulls its input and processes nothing; a walk that sees
        // through the groups runs their insides without the groups and their
        // connectors.
        for (Gizmol* module : watched) {
            const bool groupOrConnector = dynamic_cast<GizmolGroup*>(module) ||
                                          module->getType() == "com.sarnox.GroupConnector";
            if (module != &sink && !(groupOrConnector && shape.scheduled))
                EXPECT_EQ(module->getLastTime(), 2 * block) << module->getType();
        }
    }
}

/// A movable probe that only reads its inputs, as processing modules do.
class ReadingMovableProbe : public MovableProbe {
public:
    using MovableProbe::MovableProbe;
    bool writesOwnSampleInputs() const override { return false; }
};

/// Voices in groups of their own, each group with two sample inputs and two sample outputs: a
/// source outside feeds input 0 of every group; inside, a movable probe of one kind reads it and
/// one of another kind adds to that what input 1 (fed by nothing) brings, into output 0; output 1
/// is fed by nothing inside. The sink hears output 0 of every group on its input 0 and output 1 of
/// the first on its input 1, where a second listener of group 1 (an echo) is heard too. Group 0's
/// input 0 sums the source and a second one, so it cannot be seen through.
struct GroupedVoices {
    static constexpr int kVoices = 6;
    TestGraph graph;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.25f);
    ProbeGizmol& second = graph.add<ProbeGizmol>(sampleCounts(0, 1), 100.0f);
    ReadingMovableProbe& echo = graph.add<ReadingMovableProbe>(sampleCounts(1, 1), 1000.0f);
    ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(2, 0));
    std::vector<GizmolGroup*> groups;
    std::vector<ReadingMovableProbe*> firsts, lasts;

    GroupedVoices() {
        static const char firstKind = 0, lastKind = 0;
        source.setRamp(1.0f);
        for (int voice = 0; voice < kVoices; ++voice) {
            GizmolGroup& group = graph.add<GizmolGroup>();
            EXPECT_TRUE(group.setChannelCounts(sampleCounts(2, 2)));
            firsts.push_back(&test::place<ReadingMovableProbe>(group, sampleCounts(1, 1), 1.0f + voice, &firstKind));
            firsts.back()->setRamp(0.5f);
            lasts.push_back(&test::place<ReadingMovableProbe>(group, sampleCounts(2, 1), 10.0f * (voice + 1), &lastKind));
            EXPECT_TRUE(group.addLink(describe(group, 0, *firsts.back(), 0)));
            EXPECT_TRUE(group.addLink(describe(*firsts.back(), 0, *lasts.back(), 0)));
            EXPECT_TRUE(group.addLink(describe(group, 1, *lasts.back(), 1)));
            EXPECT_TRUE(group.addLink(describe(*lasts.back(), 0, group, 0)));
            graph.link(source, 0, group, 0);
            graph.link(group, 0, sink, 0);
            groups.push_back(&group);
        }
        graph.link(second, 0, *groups[0], 0);
        graph.link(*groups[0], 1, sink, 1);
        graph.link(*groups[1], 0, echo, 0);
        graph.link(echo, 0, sink, 1);
    }
    /// Block k at both sink inputs, after edit(k).
    std::vector<float> play(int blocks, bool scheduled, const std::function<void(int)>& edit = {}) {
        std::vector<float> heard;
        for (int k = 0; k < blocks; ++k) {
            if (edit) edit(k);
            if (scheduled) Gizmol::refreshBlockSchedules();
            else Gizmol::noteGraphChanged();
            EXPECT_EQ(sink.hasCurrentBlockSchedule(), scheduled) << k;
            std::vector<float> left(static_cast<std::size_t>(graph.blockSize()), 0.0f), right = left;
            {
                BlockLockGuard block;
                const std::int64_t time = static_cast<std::int64_t>(k) * graph.blockSize();
                sink.pullInput(0, time, left.data());
                sink.pullInput(1, time, right.data());
            }
            heard.insert(heard.end(), left.begin(), left.end());
            heard.insert(heard.end(), right.begin(), right.end());
        }
        return heard;
    }
};

void expectSameSamples(const std::vector<float>& heard, const std::vector<float>& expected) {
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], expected[i]) << "sample " << i;
}

// The sink's schedule runs the inside of every group it can see through, side by side across the
// groups, reading the rows of the modules that feed the groups' channels; it hears what the
// recursive pull hears, and every module runs once a block.
TEST(BlockScheduleTest, GroupsAreSeenThroughAndTheirLikeModulesRunSideBySide) {
    GroupedVoices pulled;
    const std::vector<float> fromPull = pulled.play(5, false);
    GroupedVoices walked;
    Gizmol::refreshBlockSchedules();
    ASSERT_TRUE(walked.sink.hasCurrentBlockSchedule());
    const BlockSchedule& schedule = *walked.sink.getBlockSchedule();
    // Every group but the first (its input sums two links) is seen through.
    const std::vector<GizmolGroup*> seen(walked.groups.begin() + 1, walked.groups.end());
    EXPECT_EQ(schedule.flatGroups(), seen);
    int groupSteps = 0;
    for (const BlockSchedule::Step& step : schedule.walk()) {
        EXPECT_EQ(dynamic_cast<GroupConnector*>(step.module), nullptr);
        groupSteps += step.module == walked.groups[0] ? 1 : 0;
        for (GizmolGroup* group : seen) EXPECT_NE(step.module, group);
        // The modules inside read the source's row (or silence) directly.
        if (std::find(walked.firsts.begin() + 1, walked.firsts.end(), step.module) != walked.firsts.end()) {
            ASSERT_TRUE(step.resolved);
            ASSERT_EQ(step.resolvedCount, 1);
            EXPECT_EQ(schedule.resolvedInputs(step)[0].row, walked.source.getSampleOutputs()[0]);
        }
    }
    EXPECT_EQ(groupSteps, 1);
    // The walk is the pull order: a probe that must keep its place is in it.
    const std::vector<float> fromWalk = [&] {
        RealtimeWatch watch;
        std::vector<float> heard = walked.play(5, true);
        EXPECT_TRUE(watch.clean());
        return heard;
    }();
    expectSameSamples(fromWalk, fromPull);
    for (std::size_t voice = 0; voice < walked.firsts.size(); ++voice) {
        EXPECT_EQ(walked.firsts[voice]->processCount(), 5);
        EXPECT_EQ(walked.lasts[voice]->processCount(), 5);
    }
    EXPECT_EQ(walked.echo.processCount(), 5);
}

// With only modules that may move outside the groups, the like modules of the groups run side by side.
TEST(BlockScheduleTest, LikeModulesOfGroupsSeenThroughRunSideBySideInOneKernel) {
    static const char kind = 0;
    struct Voices {
        TestGraph graph;
        MovableProbe& source = graph.add<MovableProbe>(sampleCounts(0, 1), 0.5f);
        ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
        std::vector<MovableProbe*> inside;
        Voices() {
            for (int voice = 0; voice < 20; ++voice) {
                GizmolGroup& group = graph.add<GizmolGroup>();
                EXPECT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
                inside.push_back(&test::place<MovableProbe>(group, sampleCounts(1, 1), 1.0f + voice, &kind));
                EXPECT_TRUE(group.addLink(describe(group, 0, *inside.back(), 0)));
                EXPECT_TRUE(group.addLink(describe(*inside.back(), 0, group, 0)));
                graph.link(source, 0, group, 0);
                graph.link(group, 0, sink, 0);
            }
        }
    };
    std::vector<float> recursive;
    {
        Voices voices;
        for (int k = 0; k < 3; ++k) {
            const std::vector<float> block = sinkBlock(voices.sink, k * voices.graph.blockSize(), voices.graph.blockSize());
            recursive.insert(recursive.end(), block.begin(), block.end());
        }
    }
    Voices voices;
    Gizmol::refreshBlockSchedules();
    ASSERT_TRUE(voices.sink.hasCurrentBlockSchedule());
    const BlockSchedule& schedule = *voices.sink.getBlockSchedule();
    ASSERT_EQ(schedule.walk().size(), 21u);
    EXPECT_EQ(schedule.walk()[0].module, &voices.source);
    EXPECT_EQ(schedule.walk()[1].sideBySide, 20);
    std::vector<float> scheduled;
    for (int k = 0; k < 3; ++k) {
        const std::vector<float> block = sinkBlock(voices.sink, k * voices.graph.blockSize(), voices.graph.blockSize());
        scheduled.insert(scheduled.end(), block.begin(), block.end());
    }
    expectSameSamples(scheduled, recursive);
    EXPECT_EQ(voices.inside[0]->sideBySideCalls, 3);
}

// Between blocks a group is muted, passed through, processes again, is linked anew inside and is
// rebuilt; blocks run while the schedules are stale and after each refresh. Each block sounds as
// the recursive pull's does.
TEST(BlockScheduleTest, AGroupMutedPassedThroughRelinkedOrRebuiltBetweenBlocksSoundsAsThePull) {
    const auto edit = [](GroupedVoices& voices, int k) {
        GizmolGroup& group = *voices.groups[2];
        switch (k) {
            case 1:
                group.setProcessingMode(ProcessingMode::Mute);
                EXPECT_FALSE(voices.sink.hasCurrentBlockSchedule());  // the schedule saw through it
                break;
            case 2: group.setProcessingMode(ProcessingMode::Passthrough); break;
            case 3: group.setProcessingMode(ProcessingMode::Process); break;
            case 4: {
                // Inside group 3 the last probe now reads the group's input 0 itself.
                GizmolGroup& relinked = *voices.groups[3];
                EXPECT_TRUE(relinked.removeLink(describe(*voices.firsts[3], 0, *voices.lasts[3], 0)));
                EXPECT_TRUE(relinked.addLink(describe(relinked, 0, *voices.lasts[3], 0)));
                break;
            }
            case 5: {
                // Rebuilt with the same channels: new connectors, the inside's links made again.
                GizmolGroup& rebuilt = *voices.groups[4];
                EXPECT_TRUE(rebuilt.setChannelCounts(sampleCounts(2, 2)));
                break;
            }
            default: break;
        }
    };
    GroupedVoices pulled;
    const std::vector<float> fromPull = pulled.play(8, false, [&](int k) { edit(pulled, k); });
    GroupedVoices walked;
    const std::vector<float> fromWalk = walked.play(8, true, [&](int k) {
        edit(walked, k);
        // A muted or passed-through group is a step of its own: it copies as it always did.
        if (k == 2) {
            Gizmol::refreshBlockSchedules();
            const std::vector<GizmolGroup*>& flat = walked.sink.getBlockSchedule()->flatGroups();
            EXPECT_EQ(std::count(flat.begin(), flat.end(), walked.groups[2]), 0);
            EXPECT_EQ(flat.size(), 4u);
        }
    });
    expectSameSamples(fromWalk, fromPull);
    EXPECT_EQ(walked.sink.getBlockSchedule()->flatGroups().size(), 5u);
    // Muted and passed through, group 2 ran nothing inside; the others ran every block.
    EXPECT_EQ(walked.lasts[2]->processCount(), 6);
    EXPECT_EQ(walked.lasts[1]->processCount(), 8);
}

// A loop through a group: no group is seen through, and the loop reads the previous block as before.
TEST(BlockScheduleTest, ALoopThroughAGroupKeepsItsGroupsSteps) {
    struct Loop {
        TestGraph graph;
        ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
        ProbeGizmol& mixer = graph.add<ProbeGizmol>(sampleCounts(2, 1), 1.0f);
        GizmolGroup& group = graph.add<GizmolGroup>();
        GizmolGroup& other = graph.add<GizmolGroup>();
        ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
        Loop() {
            source.setRamp(1.0f);
            for (GizmolGroup* each : {&group, &other}) {
                EXPECT_TRUE(each->setChannelCounts(sampleCounts(1, 1)));
                ProbeGizmol& inside = test::place<ProbeGizmol>(*each, sampleCounts(1, 1), 10.0f);
                EXPECT_TRUE(each->addLink(describe(*each, 0, inside, 0)));
                EXPECT_TRUE(each->addLink(describe(inside, 0, *each, 0)));
            }
            graph.link(source, 0, mixer, 0);
            graph.link(group, 0, mixer, 1);  // the loop: mixer -> group -> mixer
            graph.link(mixer, 0, group, 0);
            graph.link(mixer, 0, other, 0);
            graph.link(other, 0, sink, 0);
        }
    };
    std::vector<float> recursive;
    {
        Loop loop;
        for (int k = 0; k < 4; ++k) {
            const std::vector<float> block = sinkBlock(loop.sink, k * loop.graph.blockSize(), loop.graph.blockSize());
            recursive.insert(recursive.end(), block.begin(), block.end());
        }
    }
    Loop loop;
    Gizmol::refreshBlockSchedules();
    ASSERT_TRUE(loop.sink.hasCurrentBlockSchedule());
    EXPECT_TRUE(loop.sink.getBlockSchedule()->flatGroups().empty());
    std::vector<float> scheduled;
    for (int k = 0; k < 4; ++k) {
        const std::vector<float> block = sinkBlock(loop.sink, k * loop.graph.blockSize(), loop.graph.blockSize());
        scheduled.insert(scheduled.end(), block.begin(), block.end());
    }
    expectSameSamples(scheduled, recursive);
}

// Ten nested groups are seen through from the sink: the walk holds only the modules inside and
// reads the source's row at the innermost.
TEST(BlockScheduleTest, GroupsNestedTenDeepAreSeenThroughFromTheSink) {
    TestGraph graph;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
    source.setRamp(1.0f);
    GizmolGroup& top = graph.add<GizmolGroup>();
    ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
    std::vector<ProbeGizmol*> probes;
    const std::vector<GizmolGroup*> groups = nestGroupsWithProbes(top, 10, [](int) { return 1.0f; }, &probes);
    ASSERT_FALSE(HasFailure());
    graph.link(source, 0, top, 0);
    graph.link(top, 0, sink, 0);
    Gizmol::refreshBlockSchedules();
    ASSERT_TRUE(sink.hasCurrentBlockSchedule());
    const BlockSchedule& schedule = *sink.getBlockSchedule();
    EXPECT_EQ(schedule.flatGroups(), groups);
    std::vector<Gizmol*> walk;
    for (const BlockSchedule::Step& step : schedule.walk()) walk.push_back(step.module);
    std::vector<Gizmol*> expected = {&source};
    for (auto probe = probes.rbegin(); probe != probes.rend(); ++probe) expected.push_back(*probe);
    EXPECT_EQ(walk, expected);
    ASSERT_TRUE(schedule.walk()[1].resolved);
    EXPECT_EQ(schedule.resolvedInputs(schedule.walk()[1])[0].row, source.getSampleOutputs()[0]);
    RealtimeWatch watch;
    for (int block = 0; block < 3; ++block) {
        const std::vector<float> heard = sinkBlock(sink, block * graph.blockSize(), graph.blockSize());
        for (float sample : heard) ASSERT_EQ(sample, 10.5f + static_cast<float>(block)) << block;
    }
    EXPECT_TRUE(watch.clean());
    for (const ProbeGizmol* probe : probes) EXPECT_EQ(probe->processCount(), 3);
}

/// A producer whose activity can change without the graph being told (as some devices' does).
class QuietlySwitchedProbe : public ProbeGizmol {
public:
    using ProbeGizmol::ProbeGizmol;
    bool isActive() const override { return on; }
    bool on = true;
};

TEST(BlockScheduleTest, ASinkAddsItsProducersRowsFromTheWalkInLinkOrder) {
    // Two sink inputs fed by nine and two producers, one producer inactive, and one
    // that goes quiet behind the schedule's back: each block is compared with the
    // recursive pull (the schedule made stale) bit for bit.
    const auto build = [](TestGraph& graph, std::vector<ProbeGizmol*>& producers, QuietlySwitchedProbe*& quiet,
                          ProbeGizmol*& sink) {
        sink = &graph.add<ProbeGizmol>(sampleCounts(2, 0));
        for (int i = 0; i < 11; ++i) {
            ProbeGizmol& producer = graph.add<ProbeGizmol>(sampleCounts(0, 2), 0.1f * static_cast<float>(i + 1));
            producer.setRamp(0.37f / static_cast<float>(i + 1));
            graph.link(producer, static_cast<std::uint16_t>(i % 2), *sink, i < 9 ? 0 : 1);
            producers.push_back(&producer);
        }
        producers[4]->setActive(false);
        quiet = &graph.add<QuietlySwitchedProbe>(sampleCounts(0, 1), 1000.0f);
        graph.link(*quiet, 0, *sink, 0);
    };
    const auto play = [](ProbeGizmol& sink, QuietlySwitchedProbe& quiet, int blockSize, bool scheduled) {
        std::vector<float> heard;
        for (int k = 0; k < 6; ++k) {
            if (k == 3) quiet.on = false;
            if (scheduled) Gizmol::refreshBlockSchedules();
            else Gizmol::noteGraphChanged();
            EXPECT_EQ(sink.hasCurrentBlockSchedule(), scheduled);
            std::vector<float> left(static_cast<std::size_t>(blockSize), 0.0f), right = left;
            BlockLockGuard block;
            const std::int64_t time = static_cast<std::int64_t>(k) * blockSize;
            sink.pullInput(0, time, left.data());
            sink.pullInput(1, time, right.data());
            heard.insert(heard.end(), left.begin(), left.end());
            heard.insert(heard.end(), right.begin(), right.end());
        }
        return heard;
    };
    TestGraph walked, pulled;
    std::vector<ProbeGizmol*> walkedProducers, pulledProducers;
    QuietlySwitchedProbe *walkedQuiet = nullptr, *pulledQuiet = nullptr;
    ProbeGizmol *walkedSink = nullptr, *pulledSink = nullptr;
    build(walked, walkedProducers, walkedQuiet, walkedSink);
    build(pulled, pulledProducers, pulledQuiet, pulledSink);
    const std::vector<float> fromWalk = play(*walkedSink, *walkedQuiet, walked.blockSize(), true);
    const std::vector<float> fromPull = play(*pulledSink, *pulledQuiet, pulled.blockSize(), false);
    ASSERT_EQ(fromWalk.size(), fromPull.size());
    for (std::size_t i = 0; i < fromWalk.size(); ++i) ASSERT_EQ(fromWalk[i], fromPull[i]) << "sample " << i;
    // The quiet producer was heard while on, and not after.
    EXPECT_GT(fromWalk[0], 999.0f);
    EXPECT_LT(fromWalk[static_cast<std::size_t>(3 * 2 * walked.blockSize())], 999.0f);
    EXPECT_EQ(walkedProducers[4]->processCount(), 0);
}

}  // namespace
}  // namespace sarnox
