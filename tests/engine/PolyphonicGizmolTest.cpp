// Tests of the polyphony adapter: refusal, clones, notes, freeing, following voice 0, voice counts, taking the group
// back.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/PolyphonicGizmol.h"
#include "factory/XmlPlatform.h"
#include "support/MidiTestEvents.h"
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
using test::probeOf;
using test::controller;
using test::noteOff;
using test::noteOn;
using test::RealtimeWatch;
using test::RecordingNotifier;
using test::sampleCounts;
using test::TestGraph;
using test::VoiceProbe;

// The adapter in a small graph: a note source on its MIDI input, a constant
// 0.5 on its sample input.
class PolyphonicGizmolTest : public ::testing::Test {
protected:
    // Each sounding voice adds this input once to the summed output. The expected values below
    // therefore count one kInput for every sounding voice, on top of its note number.
    static constexpr float kInput = 0.5f;

    // Voice 0 is recorded before the group moves into create(). The graph then owns the adapter,
    // so adapter_ stays valid for the whole test. The adapter's sample input is id 0 and its MIDI
    // input is id 1.
    PolyphonicGizmol& build(int voiceCount, std::unique_ptr<GizmolGroup> group = makeVoiceGroup()) {
        voiceZero_ = group.get();
        std::unique_ptr<Gizmol> voice = std::move(group);
        std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, voiceCount);
        EXPECT_NE(made, nullptr);
        adapter_ = made.get();
        graph_.adopt(std::move(made));
        graph_.link(notes_, 0, *adapter_, 1);
        graph_.link(audio_, 0, *adapter_, 0);
        return *adapter_;
    }

    // One block with these events; the adapter's output 0, checked constant over the block.
    float play(const MidiEventList& events = {}) {
        // The events are sent in this block only and cleared afterwards, so a later play() without
        // arguments sends nothing.
        notes_.emit() = events;
        float* out = graph_.runBlock(*adapter_);
        notes_.emit().clear();
        EXPECT_NE(out, nullptr);
        // A null output returns -1, a value no expected sum in these tests takes, so the failure
        // stays visible in the caller's check too.
        if (!out) return -1.0f;
        // Each sample must equal the first one, so out[0] stands for the whole block.
        for (int s = 1; s < graph_.blockSize(); ++s) EXPECT_EQ(out[s], out[0]) << s;
        return out[0];
    }

    // Dereferences the voice table without a check, so it is used only while the adapter has a
    // table. After takeGroup the table is null.
    const PolyphonicVoiceTable& table() const { return *adapter_->getVoiceTable(); }

    // The error boxes shown (the groups library may also tell what it found when the factory starts).
    std::vector<RecordingNotifier::Message> errors() const {
        std::vector<RecordingNotifier::Message> found;
        for (const RecordingNotifier::Message& message : notifier_.messages)
            if (message.kind == MessageKind::Error) found.push_back(message);
        return found;
    }

    // Index 0 is voice 0 and the clones follow it. The result is the probe inside that voice.
    VoiceProbe& probe(int voice) { return probeOf(*adapter_->getVoices()[static_cast<std::size_t>(voice)]); }

    XmlPlatformScope xml_;
    RecordingNotifier notifier_;
    TestGraph graph_;
    // These follow graph_ in declaration order, so the graph already exists when they are added to
    // it. notes_ feeds the MIDI input, and audio_ emits kInput on every sample.
    ProbeGizmol& notes_ = graph_.add<ProbeGizmol>(midiCounts(0, 1));
    ProbeGizmol& audio_ = graph_.add<ProbeGizmol>(sampleCounts(0, 1), kInput);
    GizmolGroup* voiceZero_ = nullptr;
    PolyphonicGizmol* adapter_ = nullptr;
};

// makeVoiceGroup(0) gives a group that cannot be a voice. create() must return null, leave the
// group with the caller, print its message, show exactly one error box and start no progress.
TEST_F(PolyphonicGizmolTest, AGroupWithFewerThanTwoSampleOutputsIsRefused) {
    std::unique_ptr<Gizmol> voice = makeVoiceGroup(0);
    Gizmol* kept = voice.get();
    // Stdout is captured around create() alone, so the check below sees only what the refusal
    // printed.
    testing::internal::CaptureStdout();
    std::unique_ptr<PolyphonicGizmol> adapter = PolyphonicGizmol::create(voice, 4);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(adapter, nullptr);
    EXPECT_EQ(voice.get(), kept);  // still the caller's
    EXPECT_NE(out.find("Group to polyphonise is wrong!\n"), std::string::npos);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].title, "Error");
    EXPECT_NE(errors()[0].text.find("two sample outputs"), std::string::npos);
    EXPECT_FALSE(PolyphonicGizmol::whyCannotBeVoice(*voice).empty());
    EXPECT_TRUE(notifier_.progressTitles.empty());
}

// One adapter, four voices and the four probes inside them give nine ids. Any id reused by a clone
// shrinks the set below nine.
TEST_F(PolyphonicGizmolTest, ClonesHaveFreshIdsThroughoutAndTheAdapterOffersOneSampleOutputFewer) {
    std::unique_ptr<GizmolGroup> group = makeVoiceGroup();
    // The bytes form a name beyond ASCII, which every clone must carry unchanged.
    group->setName("Stimme \xC3\xA4");  // a name beyond ASCII survives the text of voice 0
    PolyphonicGizmol& adapter = build(3, std::move(group));
    EXPECT_EQ(adapter.getType(), "com.sarnox.PolyphonicGizmol");
    EXPECT_EQ(adapter.getNamePrefix(), "Polyphonic Adapter");
    EXPECT_EQ(adapter.getVoiceCount(), 3u);
    const std::vector<Gizmol*> voices = adapter.getVoices();
    ASSERT_EQ(voices.size(), 4u);
    EXPECT_EQ(voices[0], voiceZero_);
    EXPECT_EQ(adapter.getVoiceZero(), voiceZero_);

    std::set<std::string> ids{adapter.getId()};
    for (Gizmol* voice : voices) {
        ids.insert(voice->getId());
        ids.insert(probeOf(*voice).getId());
        EXPECT_EQ(findGizmolById(voice->getId()), voice);
        EXPECT_EQ(voice->getChannelCounts().sampleOut, 2u);
        EXPECT_EQ(voice->getName(), "Stimme \xC3\xA4");
    }
    EXPECT_EQ(ids.size(), 9u);

    const ChannelCounts& counts = adapter.getChannelCounts();
    EXPECT_EQ(counts.sampleIn, 1u);
    EXPECT_EQ(counts.midiIn, 1u);
    EXPECT_EQ(counts.sampleOut, 1u);  // the activity output is not passed on

    EXPECT_EQ(notifier_.progressTitles, std::vector<std::string>{"Polyphonize"});
    // Three progress values for three clones, under a single "Polyphonize" title.
    EXPECT_EQ(notifier_.progressValues, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(table().recordCount(), 4);
}

TEST_F(PolyphonicGizmolTest, AVoiceThatCannotBeBuiltIsReportedAndLeftOut) {
    // A plain module as voice 0: its clones come from the factory, and the
    // first clone's buffers cannot be had.
    test::offerVoiceProbe();
    std::unique_ptr<Gizmol> voice = std::make_unique<VoiceProbe>();
    ASSERT_TRUE(voice->init());
    // The count is reset right after create(), so only that call meets the failed allocation. The
    // result is two clones instead of three and one error box that names the failed clone as "1 /
    // 3". With voice 0, init() then builds three records.
    Gizmol::failAllocationForTests(1);
    std::unique_ptr<PolyphonicGizmol> adapter = PolyphonicGizmol::create(voice, 3);
    Gizmol::failAllocationForTests(0);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->getVoiceCount(), 2u);
    for (Gizmol* v : adapter->getVoices()) {
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->getType(), VoiceProbe::kType);
    }
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].title, "Error");
    EXPECT_NE(errors()[0].text.find("1 / 3"), std::string::npos) << errors()[0].text;
    EXPECT_TRUE(adapter->init());
    EXPECT_EQ(adapter->getVoiceTable()->recordCount(), 3);

    // Voice counts are 1 to 50 from the start.
    std::unique_ptr<Gizmol> another = makeVoiceGroup();
    // A count of 0 is raised to the minimum, giving one clone.
    std::unique_ptr<PolyphonicGizmol> single = PolyphonicGizmol::create(another, 0);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getVoiceCount(), 1u);
}

// Only the MIDI input is linked here. A voice that is not a group gives silence, and after a
// note-on and a note-off in the same block, voice 0 and both clones are free again.
TEST_F(PolyphonicGizmolTest, AVoiceThatIsNotAGroupIsSilentAndNeverStaysBusy) {
    test::offerVoiceProbe();
    std::unique_ptr<Gizmol> voice = std::make_unique<VoiceProbe>();
    ASSERT_TRUE(voice->init());
    std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, 2);
    ASSERT_NE(made, nullptr);
    adapter_ = made.get();
    graph_.adopt(std::move(made));
    graph_.link(notes_, 0, *adapter_, 1);
    EXPECT_EQ(play({noteOn(60), noteOff(60)}), 0.0f);
    EXPECT_EQ(table().freeVoices().size(), 3u);
}

// Each sounding voice outputs its note number plus its level, which is 0 by default, plus kInput.
// The first note takes record 2 and the second record 1, so voice 0 is left for last.
TEST_F(PolyphonicGizmolTest, NotesPlayOnTheirOwnVoicesAndTheOutputsAreSummed) {
    build(2);
    RealtimeWatch watch;
    EXPECT_EQ(play(), 0.0f);
    EXPECT_EQ(play({noteOn(60)}), 60.0f + kInput);
    EXPECT_EQ(play({noteOn(64)}), 60.0f + 64.0f + 2 * kInput);
    EXPECT_EQ(table().record(2).note, 60);
    EXPECT_EQ(table().record(1).note, 64);
    EXPECT_EQ(probe(0).blocks(), 0);  // voice 0 has not been needed yet

    // The third note steals (Quietest, Lowest protected: 64) and sounds on voice 0.
    EXPECT_EQ(play({noteOn(67, 90)}), 60.0f + 67.0f + 2 * kInput + 64.0f + kInput);  // 64 sounds its release block
    // Before 67 sounds, the stolen voice 1 receives a note-off (status 0x80) for 64.
    ASSERT_FALSE(probe(1).seen().empty());
    EXPECT_EQ(probe(1).seen().front().status, 0x80);
    EXPECT_EQ(probe(1).seen().front().data1, 64);
    // One block later the stolen voice is silent and free, so only 60 and 67 remain.
    EXPECT_EQ(play(), 60.0f + 67.0f + 2 * kInput);
    EXPECT_EQ(table().record(1).state, VoiceState::Free);
    EXPECT_TRUE(watch.clean());
}

TEST_F(PolyphonicGizmolTest, AVoiceHearsTheAdaptersSampleInputAsSteadyAsTheAdapterDoes) {
    // A source that says its row holds one value.
    class SteadySource : public ProbeGizmol {
    public:
        using ProbeGizmol::ProbeGizmol;
        bool isSampleOutputConstant(std::uint16_t) const override { return true; }
    };
    SteadySource& steady = graph_.add<SteadySource>(sampleCounts(0, 1), 0.25f);
    build(2);
    // The voice holding note 60 is found through the table, so the checks do not depend on which
    // voice the allocator picked.
    auto sounding = [this]() -> VoiceProbe* {
        for (std::size_t i = 0; i < adapter_->getVoices().size(); ++i)
            if (table().record(static_cast<int>(i)).note == 60) return &probe(static_cast<int>(i));
        return nullptr;
    };
    EXPECT_EQ(play({noteOn(60)}), 60.0f + kInput);
    ASSERT_NE(sounding(), nullptr);
    EXPECT_FALSE(sounding()->steadyInput());  // a probe that does not say so
    // The last link that build() made is audio_ to sample input 0. Removing it drops kInput from
    // the output, and an unlinked input counts as steady.
    graph_.unlink(graph_.links().back());
    EXPECT_EQ(play(), 60.0f);
    EXPECT_TRUE(sounding()->steadyInput());  // unlinked
    graph_.link(steady, 0, *adapter_, 0);
    EXPECT_EQ(play(), 60.25f);
    EXPECT_TRUE(sounding()->steadyInput());
    // A second source on the same input is summed with the steady one (0.25 + 0.5). Because this
    // source varies, the voice no longer hears a steady input.
    graph_.link(audio_, 0, *adapter_, 0);  // summed with one that varies
    EXPECT_EQ(play(), 60.0f + 0.25f + kInput);
    EXPECT_FALSE(sounding()->steadyInput());
}

TEST_F(PolyphonicGizmolTest, VoicesWithSpectralInputsHearSilenceThere) {
    // Spectral inputs after the sample and MIDI inputs keep the ids the links use.
    std::unique_ptr<GizmolGroup> group = makeVoiceGroup();
    // Two magnitude inputs and one frequency input are added to voice 0 before the adapter is
    // built. The adapter offers them too, and the sums below are unchanged, so the unlinked
    // spectral inputs add nothing.
    ChannelCounts counts = group->getChannelCounts();
    counts.magnitudeIn = 2;
    counts.frequencyIn = 1;
    ASSERT_TRUE(group->setChannelCounts(counts));
    PolyphonicGizmol& adapter = build(2, std::move(group));
    EXPECT_EQ(adapter.getChannelCounts().magnitudeIn, 2u);
    EXPECT_EQ(play({noteOn(60)}), 60.0f + kInput);
    EXPECT_EQ(play({noteOn(61)}), 60.0f + 61.0f + 2 * kInput);
}

TEST_F(PolyphonicGizmolTest, AVoiceIsFreeWhenItsActivityOutputFallsSilent) {
    build(2);
    // Only voice 2 gets a three-block release, because note 60 lands on record 2, as the note test
    // shows.
    probe(2).setParameterFloat(1, 3.0f);  // voice 2 sounds three blocks from its note-off on
    probe(2).notifyParameterChanged(1);
    play({noteOn(60)});
    play({noteOff(60)});
    EXPECT_EQ(table().record(2).state, VoiceState::Released);
    play();
    EXPECT_EQ(table().record(2).state, VoiceState::Released);
    EXPECT_EQ(play(), 60.0f + kInput);  // the third release block
    EXPECT_EQ(table().record(2).state, VoiceState::Released);
    // The note-off block was the first release block. The fourth block ends silent, so the record
    // returns to Free with note -1.
    EXPECT_EQ(play(), 0.0f);  // silent at the block's end: free
    EXPECT_EQ(table().record(2).state, VoiceState::Free);
    EXPECT_EQ(table().record(2).note, -1);
    const int ran = probe(2).blocks();
    play();
    play();
    // Two more blocks leave the block count unchanged, so a free voice costs no processing.
    EXPECT_EQ(probe(2).blocks(), ran);  // a free voice is not run
    EXPECT_EQ(table().freeVoices(), (std::vector<int>{0, 1, 2}));
}

TEST_F(PolyphonicGizmolTest, AllNotesOffRunsEveryVoiceOnceAndFreesThem) {
    build(2);
    play({noteOn(60)});
    // Controller 123 runs each voice exactly once with that event and frees it. The block's output
    // is 0 even though note 60 was sounding.
    EXPECT_EQ(play({controller(123)}), 0.0f);
    for (int voice = 0; voice < 3; ++voice) {
        EXPECT_EQ(table().record(voice).state, VoiceState::Free) << voice;
        ASSERT_EQ(probe(voice).seen().size(), 1u);
        EXPECT_EQ(probe(voice).seen()[0].data1, 123);
    }
    std::vector<int> free = table().freeVoices();
    // Sorted before comparing because the order of the free list after this controller is not
    // checked.
    std::sort(free.begin(), free.end());
    EXPECT_EQ(free, (std::vector<int>{0, 1, 2}));

    // Pitch bend and other controllers reach no voice.
    MidiEvent bend;
    bend.status = 0xE0;
    bend.data2 = 90;
    // Pitch bend and controller 7 must leave the total block count of all three voices unchanged.
    const int before = probe(2).blocks() + probe(1).blocks() + probe(0).blocks();
    play({bend, controller(7, 100)});
    EXPECT_EQ(probe(2).blocks() + probe(1).blocks() + probe(0).blocks(), before);
}

TEST_F(PolyphonicGizmolTest, SingleVoiceRetriggerPlaysEveryNoteOnVoiceZero) {
    PolyphonicGizmol& adapter = build(1);
    adapter.setRetrigger(true);
    EXPECT_TRUE(adapter.getRetrigger());
    EXPECT_EQ(play({noteOn(60)}), 60.0f + kInput);
    // 62.5 rather than a sum of both notes shows that the second note replaced the first on the
    // same voice. Voice 0 ran both blocks and the clone none.
    EXPECT_EQ(play({noteOn(62)}), 62.0f + kInput);
    EXPECT_EQ(probe(0).blocks(), 2);
    EXPECT_EQ(probe(1).blocks(), 0);
}

TEST_F(PolyphonicGizmolTest, ClonesFollowVoiceZerosParameters) {
    PolyphonicGizmol& adapter = build(3);
    // The adapter's parameters are voice 0's exported level and its own processing mode.
    std::vector<Parameter*> linkable;
    // Two linkable parameters: voice 0's parameter 0, owned by voice 0 and returned as the same
    // object by the adapter, and the adapter's own parameter -2.
    adapter.getLinkableParameters(linkable);
    ASSERT_EQ(linkable.size(), 2u);
    EXPECT_EQ(linkable[0]->getId(), 0);
    EXPECT_EQ(linkable[0]->getOwner(), voiceZero_);
    EXPECT_EQ(linkable[1]->getId(), -2);
    EXPECT_EQ(linkable[1]->getOwner(), &adapter);
    EXPECT_EQ(adapter.getParameter(-2)->getOwner(), &adapter);
    EXPECT_EQ(adapter.getParameter(0), voiceZero_->getParameter(0));

    ASSERT_TRUE(adapter.setParameterFloat(0, 25.0f));
    adapter.notifyParameterChanged(0);
    for (int voice = 0; voice < 4; ++voice) EXPECT_EQ(probe(voice).level(), 25.0f) << voice;
    // Level 25 on both sounding voices: 40 + 41 + 2 × (25 + 0.5) = 132.
    EXPECT_EQ(play({noteOn(40), noteOn(41)}), 40.0f + 41.0f + 2 * (25.0f + kInput));

    // Voice 0's processing mode reaches the clones too.
    voiceZero_->setProcessingMode(ProcessingMode::Mute);
    for (Gizmol* voice : adapter.getVoices()) EXPECT_EQ(voice->getProcessingMode(), ProcessingMode::Mute);

    // A clone made later starts where voice 0 stands.
    ASSERT_EQ(adapter.setVoiceCount(4), 4);
    EXPECT_EQ(probe(4).level(), 25.0f);
}

// Name, custom data and geometry set on the adapter land on voice 0, and the modified flag and GUI
// kind are read from it.
TEST_F(PolyphonicGizmolTest, NameEditorStateAndCustomDataAreVoiceZeros) {
    PolyphonicGizmol& adapter = build(1);
    EXPECT_EQ(adapter.getName(), "Voice");
    adapter.setName("Pad");
    EXPECT_EQ(voiceZero_->getName(), "Pad");
    adapter.setCustomData("colour", "blue");
    std::string value;
    EXPECT_TRUE(voiceZero_->getCustomData("colour", value));
    EXPECT_EQ(value, "blue");
    adapter.setGeometry(Geometry(1.0f, 2.0f, 3.0f, 4.0f), 0);
    EXPECT_EQ(voiceZero_->getGeometry(0).x, 1.0f);
    voiceZero_->setModified(true);
    EXPECT_TRUE(adapter.isModified());
    EXPECT_EQ(adapter.getGuiKind(), voiceZero_->getGuiKind());
}

TEST_F(PolyphonicGizmolTest, SetVoiceCountDeletesAndUnlinksTheLastClonesAndAddsLinkedOnes) {
    PolyphonicGizmol& adapter = build(4);
    std::vector<std::string> cloneIds;
    for (Gizmol* voice : adapter.getVoices()) cloneIds.push_back(voice->getId());

    // The distinct owners, other than voice 0 itself, of parameters that voice 0 links to. There
    // is one per clone while the links are intact.
    auto linkTargets = [&] {
        std::vector<ParameterLink> links;
        static_cast<ParameterSource*>(voiceZero_)->getLinks(links);
        std::set<const ParameterSource*> owners;
        for (const ParameterLink& link : links)
            if (link.target->getOwner() != voiceZero_) owners.insert(link.target->getOwner());
        return owners;
    };
    EXPECT_EQ(linkTargets().size(), 4u);

    // Going from four clones to two deletes the last two (indices 3 and 4), keeps index 2, and
    // leaves voice 0 linked only to voices 1 and 2. The table shrinks to three records.
    EXPECT_EQ(adapter.setVoiceCount(2), 2);
    EXPECT_EQ(adapter.getVoiceCount(), 2u);
    EXPECT_EQ(findGizmolById(cloneIds[3]), nullptr);
    EXPECT_EQ(findGizmolById(cloneIds[4]), nullptr);
    EXPECT_NE(findGizmolById(cloneIds[2]), nullptr);
    const std::set<const ParameterSource*> owners = linkTargets();
    EXPECT_EQ(owners.size(), 2u);
    for (const ParameterSource* owner : owners)
        EXPECT_TRUE(owner == adapter.getVoices()[1] || owner == adapter.getVoices()[2]);
    EXPECT_EQ(table().recordCount(), 3);

    // The counts are bounded.
    EXPECT_EQ(adapter.setVoiceCount(0), PolyphonicGizmol::kMinVoiceCount);
    EXPECT_EQ(adapter.setVoiceCount(PolyphonicGizmol::kMaxVoiceCount + 10), PolyphonicGizmol::kMaxVoiceCount);
    EXPECT_EQ(linkTargets().size(), static_cast<std::size_t>(PolyphonicGizmol::kMaxVoiceCount));
    EXPECT_EQ(play({noteOn(50)}), 50.0f + kInput);
}

TEST_F(PolyphonicGizmolTest, TakeGroupDeletesTheClonesAndHandsVoiceZeroBack) {
    PolyphonicGizmol& adapter = build(3);
    std::vector<std::string> cloneIds;
    for (Gizmol* voice : adapter.getVoices()) cloneIds.push_back(voice->getId());
    // The group is taken while note 60 is sounding on a clone.
    play({noteOn(60)});

    // takeGroup returns voice 0, deletes the clones and removes voice 0's links to them. After
    // that the adapter has no voices and no table. A second takeGroup gives null, setVoiceCount
    // gives 0, and the adapter plays silence.
    std::unique_ptr<Gizmol> group = adapter.takeGroup();
    EXPECT_EQ(group.get(), voiceZero_);
    for (std::size_t i = 1; i < cloneIds.size(); ++i) EXPECT_EQ(findGizmolById(cloneIds[i]), nullptr) << i;
    std::vector<ParameterLink> links;
    static_cast<ParameterSource*>(voiceZero_)->getLinks(links);
    for (const ParameterLink& link : links) EXPECT_EQ(link.target->getOwner(), voiceZero_);
    EXPECT_EQ(adapter.getVoiceCount(), 0u);
    EXPECT_TRUE(adapter.getVoices().empty());
    EXPECT_EQ(adapter.getVoiceTable(), nullptr);
    EXPECT_EQ(adapter.takeGroup(), nullptr);
    EXPECT_EQ(adapter.setVoiceCount(3), 0);
    EXPECT_EQ(play({noteOn(62)}), 0.0f);  // an empty adapter is silent
}

}  // namespace
}  // namespace sarnox
