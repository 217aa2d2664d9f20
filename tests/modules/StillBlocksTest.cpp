// Tests of blocks skipped while nothing changes: held Constants, Note Creators on steady levels, Note Extractors without events.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/BlockSchedule.h"
#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "midi/GizmolMIDINoteCreator.h"
#include "midi/GizmolMIDIToFreqAmp.h"
#include "modules/Constant.h"
#include "modules/ModuleTestHelpers.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

using test::TestGraph;

constexpr float none = std::numeric_limits<float>::quiet_NaN();

/// The modules under test, with the time of the last block they processed rather than skipped.
class WatchedConstant : public Constant {
public:
    using Gizmol::getLastProcessedTime;
};
class WatchedCreator : public GizmolMIDINoteCreator {
public:
    using Gizmol::getLastProcessedTime;
};
class WatchedExtractor : public GizmolMIDIToFreqAmp {
public:
    using Gizmol::getLastProcessedTime;
};

/// Sets its parameter 0 to the next scripted value in each block it processes (none: left alone)
/// and notifies its links, as a module moving a linked parameter during blocks does.
class ValueDriver : public Gizmol {
public:
    ValueDriver() {
        setType("test.ValueDriver");
        channelCounts_.sampleOut = 1;
        // The Constant's range: a linked value arrives as it is.
        addParameter(std::make_unique<Parameter>(this, 0, "Drive", 0.0f, ParameterWidget::TextBox, false, "", 9,
                                                 -200000.0f, 200000.0f, 0.1f, ParameterCurve::Linear));
    }
    bool init() override { return allocateChannels(); }
    void processSamples(float**, float**, int) override {
        if (next >= script.size()) return;
        const float value = script[next++];
        if (std::isnan(value)) return;
        setParameterFloat(0, value);
        notifyParameterChanged(0);
    }
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    std::vector<float> script;
    std::size_t next = 0;
};

/// Hands on its input 1 (a copy), after pulling input 0: the driver runs before the Constant.
class CopyOfSecond : public Gizmol {
public:
    CopyOfSecond() {
        setType("test.CopyOfSecond");
        channelCounts_.sampleIn = 2;
        channelCounts_.sampleOut = 1;
    }
    bool init() override { return allocateChannels(); }
    void processSamples(float** in, float** out, int frames) override {
        for (int i = 0; i < frames; ++i) out[0][i] = in[1][i];
    }
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
};

struct ConstantRig {
    TestGraph graph{64};
    ValueDriver& driver = graph.add<ValueDriver>();
    WatchedConstant& constant = graph.add<WatchedConstant>();
    CopyOfSecond& copy = graph.add<CopyOfSecond>();
    ConstantRig() {
        test::setAndNotify(constant, Constant::ValueParameter, 3.0f);
        graph.link(driver, 0, copy, 0);
        graph.link(constant, 0, copy, 1);
        EngineLockGuard guard;
        driver.addLinkLocked(0, constant.getParameter(Constant::ValueParameter));
    }
    /// One block: its first and last sample as the listener saw them.
    std::pair<float, float> block() {
        const float* row = graph.runBlock(copy);
        return row ? std::make_pair(row[0], row[graph.blockSize() - 1]) : std::make_pair(-1.0f, -1.0f);
    }
};

TEST(StillBlocks, AHeldConstantIsSkippedUntilALinkOrTheEditorMovesItsValue) {
    ConstantRig rig;
    // Blocks 0-2 hold 3; the link moves it to 5 in block 3 (its driver runs first) and to 5 again in block 5.
    rig.driver.script = {none, none, none, 5.0f, none, 5.0f, none};
    const float expected[] = {3.0f, 3.0f, 3.0f, 5.0f, 5.0f, 5.0f, 5.0f};
    // Block 5's change keeps the value: the block is processed, writes nothing and holds still again.
    const std::int64_t processedAfter[] = {0, 0, 0, 192, 192, 320, 320};
    for (int b = 0; b < 7; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(rig.block(), std::make_pair(expected[b], expected[b]));
        EXPECT_EQ(rig.constant.getLastProcessedTime(), processedAfter[b]);
    }
    EXPECT_EQ(rig.constant.getWriteCount(), 2);
    // From the editor, between blocks.
    test::setAndNotify(rig.constant, Constant::ValueParameter, -2.5f);
    EXPECT_EQ(rig.block(), std::make_pair(-2.5f, -2.5f));
    EXPECT_EQ(rig.block(), std::make_pair(-2.5f, -2.5f));
    EXPECT_EQ(rig.constant.getWriteCount(), 3);
    EXPECT_LT(rig.constant.getLastProcessedTime(), rig.graph.time() - rig.graph.blockSize());
}

TEST(StillBlocks, AHeldConstantWritesItsValueAgainAfterMutePassThroughStopAndANewBlockSize) {
    ConstantRig rig;
    rig.block();
    rig.block();
    struct Step {
        const char* what;
        ProcessingMode mode;
        float expected;
    };
    const Step steps[] = {{"muted", ProcessingMode::Mute, 0.0f},         {"back", ProcessingMode::Process, 3.0f},
                          {"held", ProcessingMode::Process, 3.0f},        {"passed through", ProcessingMode::Passthrough, 0.0f},
                          {"passed through still", ProcessingMode::Passthrough, 0.0f},
                          {"back again", ProcessingMode::Process, 3.0f}, {"held again", ProcessingMode::Process, 3.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        rig.constant.setProcessingMode(step.mode);
        EXPECT_EQ(rig.block(), std::make_pair(step.expected, step.expected));
    }
    // Processing stopped: the outputs are zeroed, and the next block writes the value again.
    {
        EngineLockGuard guard;
        rig.constant.clearOutputs();
        Gizmol::clearPullMarks();
    }
    EXPECT_EQ(rig.block(), std::make_pair(3.0f, 3.0f));
    // Twice the block size: new rows, written whole.
    StaticDSP::reinitializeForTests(44100, 128, 512, 2);
    for (Gizmol* module : {static_cast<Gizmol*>(&rig.driver), static_cast<Gizmol*>(&rig.constant),
                           static_cast<Gizmol*>(&rig.copy)})
        ASSERT_TRUE(module->allocateChannels());
    float* row = nullptr;
    for (int b = 0; b < 3; ++b) {
        ASSERT_EQ(rig.graph.pull(rig.copy, 0, rig.graph.time(), &row), 128);
        ASSERT_NE(row, nullptr);
        for (int i = 0; i < 128; ++i) ASSERT_EQ(row[i], 3.0f) << b << " " << i;
        rig.graph.setTime(rig.graph.time() + 128);
    }
    StaticDSP::reinitializeForTests(44100, 64, 512, 2);
}

/// Constants for frequency, amplitude and gate into a note creator, whose notes feed a note extractor.
struct NoteRig {
    TestGraph graph{64};
    WatchedConstant& frequency = graph.add<WatchedConstant>();
    WatchedConstant& amplitude = graph.add<WatchedConstant>();
    WatchedConstant& gate = graph.add<WatchedConstant>();
    WatchedCreator& creator = graph.add<WatchedCreator>();
    WatchedExtractor& extractor = graph.add<WatchedExtractor>();
    NoteRig() {
        test::setAndNotify(frequency, Constant::ValueParameter, 440.0f);
        test::setAndNotify(amplitude, Constant::ValueParameter, 1.0f);
        test::setAndNotify(gate, Constant::ValueParameter, 1.0f);
        test::setAndNotify(extractor, GizmolMIDIToFreqAmp::GlideTimeParameter, 0.0f);
        graph.link(frequency, 0, creator, GizmolMIDINoteCreator::FrequencyInput);
        graph.link(amplitude, 0, creator, GizmolMIDINoteCreator::AmplitudeInput);
        graph.link(gate, 0, creator, GizmolMIDINoteCreator::GateInput);
        graph.link(creator, 0, extractor, 0);
    }
    /// The creator's events of one block.
    MidiEventList notes() { return graph.runMidiBlock(creator); }
};

TEST(StillBlocks, ANoteCreatorOnHeldLevelsIsSkippedAndWakesWhenALevelChanges) {
    NoteRig rig;
    ASSERT_EQ(rig.notes().size(), 1u);  // the note starts
    for (int b = 0; b < 4; ++b) EXPECT_TRUE(rig.notes().empty()) << b;
    // Processed in the block after the note-on (to see its levels hold), skipped since.
    EXPECT_EQ(rig.creator.getLastProcessedTime(), 64);
    EXPECT_TRUE(rig.creator.noteIsOn());

    test::setAndNotify(rig.gate, Constant::ValueParameter, 0.0f);
    MidiEventList off = rig.notes();
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].data2, 0);
    EXPECT_EQ(off[0].sampleOffset, 0u);
    EXPECT_FALSE(rig.creator.noteIsOn());
    EXPECT_TRUE(rig.notes().empty());

    // A new pitch while the gate is closed starts nothing; opening the gate starts the new note.
    test::setAndNotify(rig.frequency, Constant::ValueParameter, 220.0f);
    EXPECT_TRUE(rig.notes().empty());
    EXPECT_TRUE(rig.notes().empty());
    test::setAndNotify(rig.gate, Constant::ValueParameter, 1.0f);
    MidiEventList on = rig.notes();
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].data1, 57);
    EXPECT_EQ(on[0].data2, 127);
    // Muted, the creator emits nothing and is processed; back, the held note goes on without a new note-on.
    rig.creator.setProcessingMode(ProcessingMode::Mute);
    EXPECT_TRUE(rig.notes().empty());
    rig.creator.setProcessingMode(ProcessingMode::Process);
    EXPECT_TRUE(rig.notes().empty());
    EXPECT_EQ(rig.creator.getLastProcessedTime(), rig.graph.time() - 64);
}

TEST(StillBlocks, ANoteExtractorWithoutEventsIsSkippedAndTakesAnEventAtTheLastSample) {
    NoteRig rig;
    // A gate that falls at the last sample of a block: the creator's note-off lands there.
    test::ScriptedSource& gate = rig.graph.add<test::ScriptedSource>(1);
    for (const LinkDescription& link : std::vector<LinkDescription>(rig.graph.links()))
        if (link.listenerId == rig.creator.getId() && link.listenerChannel == GizmolMIDINoteCreator::GateInput)
            rig.graph.unlink(link);
    rig.graph.link(gate, 0, rig.creator, GizmolMIDINoteCreator::GateInput);
    gate.hold(0, 1.0f);
    // The scripted gate is no Constant: the creator is processed every block, the extractor only
    // while the creator brings events and until its outputs are seen to hold.
    const auto first = test::render(rig.graph, rig.extractor, 6);
    EXPECT_EQ(first[0].back(), 440.0f);
    EXPECT_EQ(first[2].back(), 1.0f);
    EXPECT_EQ(rig.creator.getLastProcessedTime(), 5 * 64);
    // Block 1 renders the trigger's end; block 2 sees every output hold.
    EXPECT_EQ(rig.extractor.getLastProcessedTime(), 128);
    for (std::uint16_t k = 0; k < 4; ++k) EXPECT_TRUE(rig.extractor.isSampleOutputConstant(k)) << k;

    std::vector<float> falling(64, 1.0f);
    falling[63] = 0.0f;
    gate.play(0, falling, 0.0f);
    const auto fell = test::render(rig.graph, rig.extractor, 2);
    for (int i = 0; i < 63; ++i) ASSERT_EQ(fell[2][static_cast<std::size_t>(i)], 1.0f) << i;
    EXPECT_EQ(fell[2][63], 0.0f);
    EXPECT_EQ(fell[2][64], 0.0f);
    EXPECT_FALSE(rig.creator.noteIsOn());
    EXPECT_EQ(rig.extractor.getLastProcessedTime(), 7 * 64);
}

/// Held modules under a sink: levels into two note creators and extractors (one creator's gate a
/// Constant moved by a driver during blocks, the other's a scripted row), and a Constant read as a
/// resolved row beside an extractor's output.
struct HeldWalkRig {
    TestGraph graph{64};
    ValueDriver& driver = graph.add<ValueDriver>();
    WatchedConstant& frequency = graph.add<WatchedConstant>();
    WatchedConstant& amplitude = graph.add<WatchedConstant>();
    WatchedConstant& gate = graph.add<WatchedConstant>();
    WatchedConstant& level = graph.add<WatchedConstant>();
    test::ScriptedSource& scriptedGate = graph.add<test::ScriptedSource>(1);
    WatchedCreator& creator = graph.add<WatchedCreator>();
    WatchedExtractor& extractor = graph.add<WatchedExtractor>();
    WatchedCreator& scriptedCreator = graph.add<WatchedCreator>();
    WatchedExtractor& scriptedExtractor = graph.add<WatchedExtractor>();
    CopyOfSecond& copy = graph.add<CopyOfSecond>();
    test::ProbeGizmol& sink = graph.add<test::ProbeGizmol>(test::sampleCounts(inputs, 0));
    LinkDescription levelLink;
    static constexpr std::size_t inputs = 10;

    HeldWalkRig() {
        test::setAndNotify(frequency, Constant::ValueParameter, 440.0f);
        test::setAndNotify(amplitude, Constant::ValueParameter, 0.5f);
        test::setAndNotify(gate, Constant::ValueParameter, 1.0f);
        test::setAndNotify(level, Constant::ValueParameter, -3.0f);
        scriptedGate.hold(0, 1.0f);
        for (WatchedExtractor* each : {&extractor, &scriptedExtractor})
            test::setAndNotify(*each, GizmolMIDIToFreqAmp::GlideTimeParameter, 0.0f);
        // The sink pulls the driver first: its changes reach the gate within the block.
        graph.link(driver, 0, sink, 0);
        graph.link(frequency, 0, creator, GizmolMIDINoteCreator::FrequencyInput);
        graph.link(amplitude, 0, creator, GizmolMIDINoteCreator::AmplitudeInput);
        graph.link(gate, 0, creator, GizmolMIDINoteCreator::GateInput);
        graph.link(creator, 0, extractor, 0);
        graph.link(frequency, 0, scriptedCreator, GizmolMIDINoteCreator::FrequencyInput);
        graph.link(amplitude, 0, scriptedCreator, GizmolMIDINoteCreator::AmplitudeInput);
        graph.link(scriptedGate, 0, scriptedCreator, GizmolMIDINoteCreator::GateInput);
        graph.link(scriptedCreator, 0, scriptedExtractor, 0);
        for (std::uint16_t k = 0; k < 4; ++k) {
            graph.link(extractor, k, sink, static_cast<std::uint16_t>(1 + k));
            graph.link(scriptedExtractor, k, sink, static_cast<std::uint16_t>(5 + k));
        }
        graph.link(extractor, 0, copy, 0);
        levelLink = graph.link(level, 0, copy, 1);
        graph.link(copy, 0, sink, 9);
        EngineLockGuard guard;
        driver.addLinkLocked(0, gate.getParameter(Constant::ValueParameter));
    }

    /// What each sink input heard in each block, with the changes below between and during blocks.
    std::vector<std::vector<float>> run(bool scheduled, int& skippedOnRecords) {
        const int blocks = 20;
        driver.script.assign(blocks, none);
        driver.script[5] = 0.0f;  // the gate closes during block 5, opens again during block 7
        driver.script[7] = 1.0f;
        const std::size_t block = static_cast<std::size_t>(graph.blockSize());
        std::vector<std::vector<float>> heard(inputs, std::vector<float>(block * blocks, 0.0f));
        skippedOnRecords = 0;
        for (int b = 0; b < blocks; ++b) {
            if (b == 3) test::setAndNotify(frequency, Constant::ValueParameter, 220.0f);  // the editor
            if (b == 9) creator.setProcessingMode(ProcessingMode::Mute);
            if (b == 11) creator.setProcessingMode(ProcessingMode::Process);
            if (b == 12) scriptedGate.hold(0, 0.0f);
            if (b == 14) {
                // Another producer for the copy's second input: the graph changes.
                graph.unlink(levelLink);
                levelLink = graph.link(amplitude, 0, copy, 1);
            }
            if (b == 16) {
                EngineLockGuard guard;
                Gizmol::clearPullMarks();  // processing starts again
            }
            if (scheduled) {
                Gizmol::refreshBlockSchedules();
                EXPECT_TRUE(sink.hasCurrentBlockSchedule()) << b;
            }
            const std::int64_t time = static_cast<std::int64_t>(b) * graph.blockSize();
            {
                BlockLockGuard guard;
                EXPECT_TRUE(guard.ownsLock());
                for (std::size_t i = 0; i < inputs; ++i)
                    sink.pullInput(static_cast<std::uint16_t>(i), time, heard[i].data() + b * block);
            }
            if (const BlockSchedule* schedule = scheduled ? sink.getBlockSchedule() : nullptr) {
                if (const BlockSchedule::HeldRecord* records = schedule->heldRecords())
                    for (std::size_t k = 0; k < schedule->walk().size(); ++k)
                        skippedOnRecords += records[k].skippedAt == time ? 1 : 0;
            }
        }
        return heard;
    }
};

// A schedule skips modules that hold still on what it recorded of earlier blocks, without asking
// them: every wake (the editor, a linked parameter moved during the block, a mode, processing
// starting again), every changed producer and graph change reaches the listeners in the same
// block as with the recursive pull.
TEST(StillBlocks, HeldModulesSkippedByASchedulesRecordsSoundAsPulledOneByOne) {
    int skipped = 0;
    std::vector<std::vector<float>> recursive;
    {
        HeldWalkRig rig;
        recursive = rig.run(false, skipped);
        EXPECT_EQ(skipped, 0);
    }
    HeldWalkRig rig;
    test::RealtimeWatch watch;
    const std::vector<std::vector<float>> scheduled = rig.run(true, skipped);
    EXPECT_TRUE(watch.clean());
    EXPECT_GT(skipped, 20);
    ASSERT_EQ(scheduled.size(), recursive.size());
    for (std::size_t i = 0; i < scheduled.size(); ++i) {
        for (std::size_t n = 0; n < scheduled[i].size(); ++n)
            ASSERT_EQ(scheduled[i][n], recursive[i][n]) << "input " << i << ", block " << n / 64 << ", sample " << n % 64;
    }
    // The changes were heard: the gate closed and opened on the new pitch, the level replaced.
    EXPECT_EQ(recursive[1][2 * 64], 440.0f);
    EXPECT_EQ(recursive[1][4 * 64], 440.0f);  // a new pitch waits for the next note
    EXPECT_EQ(recursive[1][8 * 64], 220.0f);
    EXPECT_EQ(recursive[3][6 * 64], 0.0f);
    EXPECT_EQ(recursive[3][8 * 64], 1.0f);
    EXPECT_EQ(recursive[7][11 * 64], 1.0f);
    EXPECT_EQ(recursive[7][13 * 64], 0.0f);
    EXPECT_EQ(recursive[9][13 * 64], -3.0f);
    EXPECT_EQ(recursive[9][15 * 64], 0.5f);
}

// A module skipped on a record is not written to: the record stands for its times. Every reader
// still finds it done with the block, and a transport that jumps back (no new start of
// processing) has each module process again as the recursive pull does.
TEST(StillBlocks, ModulesSkippedOnRecordsAreDoneWithTheBlockForEveryReaderAndRunAgainWhenTimeJumpsBack) {
    int skipped = 0;
    std::vector<std::vector<float>> recursive[2];
    {
        HeldWalkRig rig;
        for (auto& heard : recursive) heard = rig.run(false, skipped);
    }
    HeldWalkRig rig;
    const std::vector<std::vector<float>> first = rig.run(true, skipped);
    EXPECT_GT(skipped, 10);
    const BlockSchedule* schedule = rig.sink.getBlockSchedule();
    ASSERT_NE(schedule, nullptr);
    ASSERT_NE(schedule->heldRecords(), nullptr);
    const std::int64_t last = 19 * 64;
    int bound = 0;
    for (std::size_t k = 0; k < schedule->walk().size(); ++k) {
        const BlockSchedule::HeldRecord& record = schedule->heldRecords()[k];
        if (record.skippedAt != last) continue;
        const Gizmol& module = *schedule->walk()[k].module;
        EXPECT_EQ(module.getLastTime(), last) << module.getType();
        EXPECT_EQ(module.getCurrentTime(), last) << module.getType();
        bound += record.bound ? 1 : 0;
    }
    EXPECT_GT(bound, 2);
    // The same blocks again from time 0: back in time, with the records of the blocks above.
    const std::vector<std::vector<float>> again = rig.run(true, skipped);
    for (std::size_t i = 0; i < first.size(); ++i) {
        for (std::size_t n = 0; n < first[i].size(); ++n) {
            ASSERT_EQ(first[i][n], recursive[0][i][n]) << "input " << i << ", block " << n / 64 << ", sample " << n % 64;
            ASSERT_EQ(again[i][n], recursive[1][i][n]) << "input " << i << ", block " << n / 64 << ", sample " << n % 64;
        }
    }
}

}  // namespace
}  // namespace sarnox
