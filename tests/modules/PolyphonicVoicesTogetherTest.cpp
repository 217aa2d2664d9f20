// Tests of a polyphony adapter whose voices run as one batch: the same sound and voice records as voice by
// voice, through steals, releases and retriggers, with silent voices left alone and nothing allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/BlockSchedule.h"
#include "engine/GizmolGroup.h"
#include "engine/GroupConnector.h"
#include "engine/PolyphonicGizmol.h"
#include "engine/VirtualParameter.h"
#include "engine/Parameter.h"
#include "factory/LayoutVoiceCloneSupport.h"
#include "factory/XmlPlatform.h"
#include "midi/GizmolMIDIToFreqAmp.h"
#include "modules/BasicFilter.h"
#include "modules/Constant.h"
#include "modules/Gain.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/ToneGenerator.h"
#include "platform/Random.h"
#include "support/MidiTestEvents.h"
#include "support/RealtimeCheck.h"
#include "support/RecordingNotifier.h"
#include "tests/engine/GroupTestFixtures.h"

namespace sarnox {
namespace {

using test::describe;
using test::noteOff;
using test::noteOn;
using test::place;
using test::RealtimeWatch;

/// How a voice's first sound output is fed: by the gain alone, or summing the filter into it too
/// (then the adapter gathers that voice's outputs through its output connector's own pull).
enum class FirstOutput { OneLink, Summed };

/// A voice as instruments are built: note extractor into a sine, a one-pole low-pass at a constant
/// cutoff and a stereo gain; the extractor's gate is the activity output, so a released voice is free
/// at the end of its block.
/// What the voice group exports: nothing, or the cutoff Constant's value (id 0) and the gain's amplitude (id 1).
enum class Exported { None, CutoffAndLevel };

std::unique_ptr<GizmolGroup> makeSynthVoice(ToneGenerator::WaveType wave, FirstOutput first = FirstOutput::OneLink,
                                            Exported exported = Exported::None) {
    auto group = std::make_unique<GizmolGroup>();
    group->setName("Voice");
    EXPECT_TRUE(group->setChannelCounts(0, 3, 1, 0, 0, 0, 0, 0));
    auto& extractor = place<GizmolMIDIToFreqAmp>(*group);
    auto& oscillator = place<ToneGenerator>(*group);
    auto& filter = place<BasicFilter>(*group);
    auto& gain = place<Gain>(*group);
    auto& cutoff = place<Constant>(*group);
    test::setAndNotify(oscillator, ToneGenerator::WaveTypeParameter, static_cast<float>(wave));
    test::setAndNotify(filter, BasicFilter::TypeParameter, 1.0f);  // one-pole low-pass
    test::setAndNotify(gain, Gain::AmplitudeParameter, 0.25f);
    test::setAndNotify(cutoff, Constant::ValueParameter, 1000.0f);
    const auto midiIn = static_cast<std::uint16_t>(group->findChannel(ChannelType::Midi, 0, true, 0));
    EXPECT_TRUE(group->addLink(describe(*group, midiIn, extractor, 0)));
    EXPECT_TRUE(group->addLink(describe(extractor, 0, oscillator, 0)));
    EXPECT_TRUE(group->addLink(describe(extractor, 1, oscillator, 1)));
    EXPECT_TRUE(group->addLink(describe(oscillator, 0, filter, 0)));
    EXPECT_TRUE(group->addLink(describe(cutoff, 0, filter, 1)));
    EXPECT_TRUE(group->addLink(describe(filter, 0, gain, 0)));
    EXPECT_TRUE(group->addLink(describe(filter, 0, gain, 1)));
    EXPECT_TRUE(group->addLink(describe(gain, 0, *group, 0)));
    EXPECT_TRUE(group->addLink(describe(gain, 1, *group, 1)));
    EXPECT_TRUE(group->addLink(describe(extractor, 2, *group, 2)));
    if (first == FirstOutput::Summed) EXPECT_TRUE(group->addLink(describe(filter, 0, *group, 0)));
    if (exported == Exported::CutoffAndLevel) {
        EXPECT_TRUE(group->addVirtualParameter(
            std::make_unique<VirtualParameter>(group.get(), 0, cutoff.getParameter(Constant::ValueParameter))));
        EXPECT_TRUE(group->addVirtualParameter(
            std::make_unique<VirtualParameter>(group.get(), 1, gain.getParameter(Gain::AmplitudeParameter))));
    }
    return group;
}

/// What one block left: both outputs and every voice's record.
struct BlockHeard {
    std::vector<float> left, right;
    std::vector<int> notes;
    std::vector<VoiceState> states;
    std::vector<int> freeVoices;
};

/// An adapter of such voices fed by a note source, its blocks pulled voice by voice (the recursive
/// pull) or with every schedule compiled first, so that the sounding voices run as one batch.
struct SynthRig {
    XmlPlatformScope xml;
    test::RecordingNotifier notifier;
    test::TestGraph graph{64};
    test::ProbeGizmol& notes = graph.add<test::ProbeGizmol>(test::midiCounts(0, 1));
    PolyphonicGizmol* adapter = nullptr;
    bool scheduled;

    SynthRig(int clones, bool scheduledBlocks, ToneGenerator::WaveType wave = ToneGenerator::Sine,
             FirstOutput first = FirstOutput::OneLink, Exported exported = Exported::None)
        : scheduled(scheduledBlocks) {
        installPolyphonySupport();  // clones are made through the layout code, as at start-up
        std::unique_ptr<Gizmol> voice = makeSynthVoice(wave, first, exported);
        std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, clones);
        EXPECT_NE(made, nullptr);
        adapter = made.get();
        graph.adopt(std::move(made));
        EXPECT_EQ(adapter->getVoices().size(), static_cast<std::size_t>(clones + 1));
        graph.link(notes, 0, *adapter, static_cast<std::uint16_t>(adapter->findChannel(ChannelType::Midi, 0, true, 0)));
    }

    GroupConnector& collector(int voice) const {
        return *static_cast<GizmolGroup*>(adapter->getVoices()[static_cast<std::size_t>(voice)])->getOutputConnector();
    }

    BlockHeard block(const MidiEventList& events = {}) {
        if (scheduled) Gizmol::refreshBlockSchedules();
        notes.emit() = events;
        BlockHeard heard;
        const std::int64_t time = graph.time();
        float* left = nullptr;
        float* right = nullptr;
        EXPECT_GT(graph.pull(*adapter, 0, time, &left), 0);
        EXPECT_GT(graph.pull(*adapter, 1, time, &right), 0);
        graph.setTime(time + graph.blockSize());
        notes.emit().clear();
        if (!left || !right) return heard;
        heard.left.assign(left, left + graph.blockSize());
        heard.right.assign(right, right + graph.blockSize());
        const PolyphonicVoiceTable& table = *adapter->getVoiceTable();
        for (int i = 0; i < table.recordCount(); ++i) {
            heard.notes.push_back(table.record(i).note);
            heard.states.push_back(table.record(i).state);
        }
        heard.freeVoices = table.freeVoices();
        return heard;
    }
};

/// Notes on channel 1 at sample offsets, and a block of them.
struct ScriptBlock {
    const char* what;
    MidiEventList events;
};

std::vector<ScriptBlock> playedScript() {
    return {
        {"four notes at once", {noteOn(60, 100, 0), noteOn(64, 90, 0), noteOn(67, 80, 0), noteOn(71, 70, 0)}},
        {"held", {}},
        {"a fifth note steals a voice mid-block", {noteOn(74, 110, 20)}},
        {"two released mid-block", {noteOff(64, 5), noteOff(67, 9)}},
        {"released voices silent and free", {}},
        {"a note retriggered mid-block and a new one", {noteOn(60, 60, 30), noteOn(48, 127, 50)}},
        {"a note-on and its note-off in one block", {noteOn(55, 100, 3), noteOff(55, 40)}},
        {"held again", {}},
        {"all notes off", {test::controller(123, 0)}},
        {"silence", {}},
    };
}

std::vector<BlockHeard> play(bool scheduled, ToneGenerator::WaveType wave = ToneGenerator::Sine) {
    SynthRig rig(3, scheduled, wave);
    std::vector<BlockHeard> heard;
    for (const ScriptBlock& block : playedScript()) heard.push_back(rig.block(block.events));
    return heard;
}

TEST(PolyphonicVoicesTogether, TheBatchSoundsAndFreesVoicesAsVoiceByVoice) {
    for (ToneGenerator::WaveType wave : {ToneGenerator::Sine, ToneGenerator::Noise}) {
        SCOPED_TRACE(wave == ToneGenerator::Sine ? "sine" : "noise (shared generator)");
        // The noise draws from the program's generator: both runs start it alike.
        Random::seed(1234);
        const std::vector<BlockHeard> byVoice = play(false, wave);
        Random::seed(1234);
        const std::vector<BlockHeard> together = play(true, wave);
        const std::vector<ScriptBlock> script = playedScript();
        ASSERT_EQ(byVoice.size(), together.size());
        bool sounded = false;
        for (std::size_t b = 0; b < byVoice.size(); ++b) {
            SCOPED_TRACE(script[b].what);
            // The side-by-side kernels do each lane's float operations as the single ones do.
            EXPECT_EQ(together[b].left, byVoice[b].left);
            EXPECT_EQ(together[b].right, byVoice[b].right);
            EXPECT_EQ(together[b].notes, byVoice[b].notes);
            EXPECT_EQ(together[b].states, byVoice[b].states);
            EXPECT_EQ(together[b].freeVoices, byVoice[b].freeVoices);
            for (float s : together[b].left) sounded = sounded || s != 0.0f;
        }
        EXPECT_TRUE(sounded);
        // The steal took a voice: five notes, four voices, one of the first four gone.
        EXPECT_EQ(std::count(together[2].notes.begin(), together[2].notes.end(), 74), 1);
        // Released voices are free at the end of the block their gate closed in.
        EXPECT_GE(std::count(together[3].states.begin(), together[3].states.end(), VoiceState::Free), 1);
        EXPECT_EQ(std::count(together.back().states.begin(), together.back().states.end(), VoiceState::Free), 4);
    }
}

TEST(PolyphonicVoicesTogether, SoundingVoicesRunAsOneBatchAndSilentOnesNotAtAll) {
    SynthRig rig(5, true);
    rig.block({noteOn(60, 100, 0), noteOn(62, 100, 0), noteOn(65, 100, 0)});
    const std::int64_t time = rig.graph.time();
    RealtimeWatch watch;
    rig.block();
    EXPECT_TRUE(watch.clean()) << watch.allocations() << " allocations, first of "
                               << watch.firstAllocationBytes() << " bytes; " << watch.lockCalls() << " lock calls";
    const PolyphonicVoiceTable& table = *rig.adapter->getVoiceTable();
    int sounding = 0;
    for (int i = 0; i < table.recordCount(); ++i) {
        const BlockSchedule* schedule = rig.collector(i).getBlockSchedule();
        ASSERT_NE(schedule, nullptr) << i;
        EXPECT_TRUE(schedule->interleaves()) << i;
        // A sounding voice's walk ran in this block; a free voice's did not run at all.
        const bool sounds = table.record(i).state != VoiceState::Free;
        sounding += sounds ? 1 : 0;
        EXPECT_EQ(schedule->walkedTime == time, sounds) << i;
    }
    EXPECT_EQ(sounding, 3);
}

TEST(PolyphonicVoicesTogether, AVoiceGroupHandedBackIsNoLongerFedByItsOwner) {
    SynthRig rig(2, true);
    auto* voiceZero = static_cast<GizmolGroup*>(rig.adapter->getVoiceZero());
    EXPECT_TRUE(voiceZero->isFedByOwner());
    EXPECT_TRUE(voiceZero->getInputConnector()->runsInAnyOrder());
    EXPECT_FALSE(voiceZero->getOutputConnector()->runsInAnyOrder());
    const std::uint64_t before = Gizmol::graphVersion();
    std::unique_ptr<Gizmol> handed = rig.adapter->takeGroup();
    ASSERT_EQ(handed.get(), voiceZero);
    EXPECT_FALSE(voiceZero->isFedByOwner());
    EXPECT_FALSE(voiceZero->getInputConnector()->runsInAnyOrder());
    EXPECT_NE(Gizmol::graphVersion(), before);  // schedules that ran its inside are compiled again
}

TEST(PolyphonicVoicesTogether, AVoiceGroupHandedBackAfterSoundingFeedsItselfOnceTheAdapterIsGone) {
    SynthRig rig(2, true);
    auto* voiceZero = static_cast<GizmolGroup*>(rig.adapter->getVoiceZero());
    // Three notes on three records: the last one steals and starts on voice 0, which is fed by the adapter.
    rig.block({noteOn(60, 100, 0), noteOn(64, 100, 0), noteOn(67, 100, 0)});
    for (int b = 0; b < 3; ++b) rig.block();
    ASSERT_NE(rig.adapter->getVoiceTable()->record(0).state, VoiceState::Free);
    std::unique_ptr<Gizmol> handed = rig.adapter->takeGroup();
    ASSERT_EQ(handed.get(), voiceZero);
    rig.graph.remove(*rig.adapter).reset();
    rig.adapter = nullptr;

    // On its own in the graph, the group delivers its own MIDI input to the voice inside.
    rig.graph.adopt(std::move(handed));
    rig.graph.link(rig.notes, 0, *voiceZero,
                   static_cast<std::uint16_t>(voiceZero->findChannel(ChannelType::Midi, 0, true, 0)));
    Gizmol::refreshBlockSchedules();
    rig.notes.emit() = {noteOn(72, 100, 0)};
    const float* first = rig.graph.runBlock(*voiceZero, 0);
    rig.notes.emit().clear();
    ASSERT_NE(first, nullptr);
    const float* second = rig.graph.runBlock(*voiceZero, 0);
    ASSERT_NE(second, nullptr);
    bool sounded = false;
    for (int i = 0; i < rig.graph.blockSize(); ++i) sounded = sounded || second[i] != 0.0f;
    EXPECT_TRUE(sounded);
}

// A sounding voice's input connector, fed MIDI alone, is skipped while its feeds bring no events
// (its schedule skips it on its record, the extractor after it too), and delivers each event that
// comes after such a stretch at its offset: the blocks sound as voice by voice.
TEST(PolyphonicVoicesTogether, AVoicesInputConnectorIsSkippedBetweenEventsAndDeliversTheNextOnes) {
    const std::vector<MidiEventList> script = {{noteOn(60, 100, 0), noteOn(67, 90, 3)}, {}, {}, {}, {}, {},
                                               {noteOff(60, 37)}, {}, {}, {noteOn(62, 80, 5)}, {}, {}};
    std::vector<BlockHeard> byVoice;
    {
        SynthRig rig(3, false);
        for (const MidiEventList& events : script) byVoice.push_back(rig.block(events));
    }
    SynthRig rig(3, true);
    int connectorsSkipped = 0;
    for (std::size_t b = 0; b < script.size(); ++b) {
        SCOPED_TRACE(b);
        const std::int64_t time = rig.graph.time();
        const BlockHeard heard = rig.block(script[b]);
        EXPECT_EQ(heard.left, byVoice[b].left);
        EXPECT_EQ(heard.right, byVoice[b].right);
        EXPECT_EQ(heard.states, byVoice[b].states);
        // The voices walked in this block whose input connector was skipped on its record.
        for (int i = 0; i < rig.adapter->getVoiceTable()->recordCount(); ++i) {
            const BlockSchedule* schedule = rig.collector(i).getBlockSchedule();
            const GroupConnector* input =
                static_cast<GizmolGroup*>(rig.adapter->getVoices()[static_cast<std::size_t>(i)])->getInputConnector();
            if (!schedule || !schedule->heldRecords() || schedule->walkedTime != time) continue;
            for (std::size_t k = 0; k < schedule->walk().size(); ++k)
                if (schedule->walk()[k].module == input && schedule->heldRecords()[k].skippedAt == time)
                    ++connectorsSkipped;
        }
    }
    // Two voices through blocks 2-5 at least.
    EXPECT_GE(connectorsSkipped, 8);
    EXPECT_EQ(std::count(byVoice[7].states.begin(), byVoice[7].states.end(), VoiceState::Free), 3);
}

TEST(PolyphonicVoicesTogether, AVoiceWhoseGroupChangesBetweenBlocksIsFedThroughItsNewConnectors) {
    // The first note sounds on the last voice; its group gets new connectors between blocks (the same
    // counts again), or counts the adapter cannot run and then its own again, while notes sound.
    struct Case {
        const char* what;
        ChannelCounts changed;
        bool fitsWhileChanged;
    };
    ChannelCounts same;
    same.sampleOut = 3;
    same.midiIn = 1;
    ChannelCounts sampleInput = same;
    sampleInput.sampleIn = 1;
    const std::vector<MidiEventList> script = {{noteOn(60, 100, 0), noteOn(64, 90, 7)}, {}, {}, {}, {}, {}, {},
                                               {noteOff(60, 11)}, {}, {}};
    const std::size_t changedAt = 2, restoredAt = 4;
    for (const Case& c : {Case{"same counts", same, true}, Case{"a sample input", sampleInput, false}}) {
        SCOPED_TRACE(c.what);
        std::vector<BlockHeard> heard[2];
        for (bool scheduled : {false, true}) {
            SynthRig rig(3, scheduled);
            auto& voice = *static_cast<GizmolGroup*>(rig.adapter->getVoices().back());
            for (std::size_t b = 0; b < script.size(); ++b) {
                if (b == changedAt) ASSERT_TRUE(voice.setChannelCounts(c.changed));
                if (b == restoredAt) ASSERT_TRUE(voice.setChannelCounts(same));
                heard[scheduled].push_back(rig.block(script[b]));
            }
        }
        for (std::size_t b = 0; b < script.size(); ++b) {
            SCOPED_TRACE(b);
            EXPECT_EQ(heard[1][b].left, heard[0][b].left);
            EXPECT_EQ(heard[1][b].right, heard[0][b].right);
            EXPECT_EQ(heard[1][b].states, heard[0][b].states);
        }
        // Two voices sound; while the last one cannot run it is silent and keeps its note.
        EXPECT_EQ(heard[1][changedAt].states.back(), VoiceState::Playing);
        // With its own links made again, the note-off reaches the new connector: the voice is free after it.
        if (c.fitsWhileChanged) {
            EXPECT_EQ(heard[1].back().states.back(), VoiceState::Free);
        }
    }
}

/// Note-ons of notes 40 + k, k from first on, count of them, at one offset.
MidiEventList notesOn(int first, int count, std::uint32_t offset) {
    MidiEventList events;
    for (int k = first; k < first + count; ++k) events.push_back(noteOn(40 + k, 100, offset));
    return events;
}

TEST(PolyphonicVoicesTogether, VoicesWalkedInSeveralBatchesSoundAsVoiceByVoice) {
    // Twenty voices: more than one batch sounds, steals happen, and the outputs are summed batch by batch.
    const std::vector<ScriptBlock> script = {
        {"eighteen notes at once", notesOn(0, 18, 0)},
        {"held", {}},
        {"five released mid-block", {noteOff(41, 3), noteOff(44, 7), noteOff(47, 11), noteOff(50, 13), noteOff(53, 60)}},
        {"released voices silent and free", {}},
        {"nine more notes, two of them steal", notesOn(20, 9, 17)},
        {"held", {}},
        {"all notes off", {test::controller(123, 0)}},
        {"silence", {}},
    };
    struct Case {
        const char* what;
        ToneGenerator::WaveType wave;
        FirstOutput first;
    };
    for (const Case& c : {Case{"sine", ToneGenerator::Sine, FirstOutput::OneLink},
                          Case{"noise (shared generator)", ToneGenerator::Noise, FirstOutput::OneLink},
                          Case{"sine, first output summed", ToneGenerator::Sine, FirstOutput::Summed}}) {
        SCOPED_TRACE(c.what);
        std::vector<BlockHeard> heard[2];
        for (bool scheduled : {false, true}) {
            Random::seed(99);
            SynthRig rig(19, scheduled, c.wave, c.first);
            for (const ScriptBlock& block : script) heard[scheduled].push_back(rig.block(block.events));
            if (!scheduled) continue;
            // Voices whose outputs each read one row are read from their schedules' rows, the others pulled.
            const BlockSchedule* schedule = rig.collector(0).getBlockSchedule();
            ASSERT_NE(schedule, nullptr);
            EXPECT_EQ(schedule->rootSampleRows() != nullptr, c.first == FirstOutput::OneLink);
        }
        const std::vector<BlockHeard>& byVoice = heard[0];
        const std::vector<BlockHeard>& together = heard[1];
        ASSERT_EQ(byVoice.size(), together.size());
        for (std::size_t b = 0; b < byVoice.size(); ++b) {
            SCOPED_TRACE(script[b].what);
            EXPECT_EQ(together[b].left, byVoice[b].left);
            EXPECT_EQ(together[b].right, byVoice[b].right);
            EXPECT_EQ(together[b].notes, byVoice[b].notes);
            EXPECT_EQ(together[b].states, byVoice[b].states);
            EXPECT_EQ(together[b].freeVoices, byVoice[b].freeVoices);
        }
        // Eighteen sounding voices (two batches), five of them freed after their release.
        EXPECT_EQ(20 - std::count(together[1].states.begin(), together[1].states.end(), VoiceState::Free), 18);
        EXPECT_EQ(std::count(together[3].states.begin(), together[3].states.end(), VoiceState::Free), 7);
        EXPECT_EQ(std::count(together.back().states.begin(), together.back().states.end(), VoiceState::Free), 20);
        bool sounded = false;
        for (float s : together[1].left) sounded = sounded || s != 0.0f;
        EXPECT_TRUE(sounded);
    }
}


/// The RMS of the left output over the next blocks (long enough that the notes' beats even out).
double rmsOfBlocks(SynthRig& rig, int blocks) {
    double sum = 0.0;
    std::size_t count = 0;
    for (int b = 0; b < blocks; ++b) {
        for (float x : rig.block().left) sum += static_cast<double>(x) * static_cast<double>(x);
        count += static_cast<std::size_t>(rig.graph.blockSize());
    }
    return std::sqrt(sum / static_cast<double>(count));
}

// The adapter's editor shows voice 0's exported parameters; a value typed there moves every voice, the
// Constant's value (a parameter nothing may link to from outside) as much as the gain's amplitude.
TEST(PolyphonicVoicesTogether, AnExportedValueSetThroughTheAdapterMovesEveryVoice) {
    for (bool scheduled : {false, true}) {
        SCOPED_TRACE(scheduled ? "voices together" : "voice by voice");
        SynthRig rig(3, scheduled, ToneGenerator::Sine, FirstOutput::OneLink, Exported::CutoffAndLevel);
        // Three notes on three voices (the fourth record is the reserve a steal takes).
        rig.block({noteOn(69, 100, 0), noteOn(72, 100, 0), noteOn(76, 100, 0)});
        for (int b = 0; b < 20; ++b) rig.block();
        const double before = rmsOfBlocks(rig, 20);
        ASSERT_GT(before, 0.01);

        // As the editor's text box does: the text into the exported parameter, then its owner notified.
        Parameter* cutoff = rig.adapter->getParameter(0);
        ASSERT_NE(cutoff, nullptr);
        ASSERT_TRUE(cutoff->setString("50"));
        cutoff->getOwner()->notifyParameterChanged(cutoff->getId());
        for (Gizmol* voice : rig.adapter->getVoices()) {
            auto* group = static_cast<GizmolGroup*>(voice);
            for (const std::string& id : group->getChildIds()) {
                Gizmol* module = group->getChild(id);
                if (module->getType() != "com.sarnox.Constant") continue;
                float value = 0.0f;
                EXPECT_TRUE(module->getParameter(Constant::ValueParameter)->getFloat(value));
                EXPECT_EQ(value, 50.0f) << group->getId();
            }
        }
        for (int b = 0; b < 20; ++b) rig.block();
        // A one-pole low-pass at 50 Hz takes notes of 440 Hz and above down to a tenth of what 1000 Hz lets by.
        EXPECT_LT(rmsOfBlocks(rig, 20), before * 0.25);
    }
}

}  // namespace
}  // namespace sarnox
