// Polyphonizing, unpolyphonizing and editing an adapter against real groups shown in a hidden patchbay.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include <gtest/gtest.h>

#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "engine/PolyphonicGizmol.h"
#include "engine/VirtualParameter.h"
#include "factory/Factory.h"
#include "factory/LayoutTestModules.h"
#include "factory/LayoutVoiceCloneSupport.h"
#include "midi/MidiSequencer.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/EditPolyphonyCommand.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "patchbay/PolyphonizeCommand.h"
#include "patchbay/PolyphonyAsker.h"
#include "patchbay/PolyphonyMenuAction.h"
#include "patchbay/Scene.h"
#include "patchbay/UnpolyphonizeCommand.h"
#include "support/GuiTestApp.h"
#include "support/StandInPatchbayShell.h"
#include "GraphText.h"

namespace sarnox::test {
namespace {

/// Answers every ask with the canned choice and settings, counting the asks.
class CannedPolyphonyAsker : public PolyphonyAsker {
public:
    // Installs this asker for the object's lifetime and keeps the one it displaced; the destructor
    // puts that one back, so a test's asker never outlives its scope.
    CannedPolyphonyAsker() : previous_(install(this)) {}
    ~CannedPolyphonyAsker() override { install(previous_); }
    // Records each call and the module asked about, then copies the canned settings into the
    // answer and returns the canned choice, so a test sets choice and settings before triggering
    // the menu action.
    PolyphonyChoice ask(wxWindow*, Gizmol& module, PolyphonySettings& answer) override {
        ++asks;
        askedFor = module.getId();
        answer = settings;
        return choice;
    }
    PolyphonyChoice choice = PolyphonyChoice::Apply;
    PolyphonySettings settings;
    int asks = 0;
    std::string askedFor;

private:
    PolyphonyAsker* previous_;
};

// Builds a full settings value in one call so tests can compare the expected settings against
// PolyphonySettings::of on an adapter.
PolyphonySettings settings(int voices, NoteProtection protection, StealingPriority priority, bool retrigger) {
    PolyphonySettings made;
    made.voices = voices;
    made.noteProtection = protection;
    made.stealingPriority = priority;
    made.retrigger = retrigger;
    return made;
}

/// A root group shown in a hidden patchbay: tone A feeds the voice group V,
/// whose outputs (sample 0, sample 1 the activity, MIDI 2) feed filters C
/// and D. Inside V a filter F is fed by V's inputs and feeds both sample
/// outputs; F's cutoff is V's exported parameter 0.
class PolyphonyCommandsTest : public ::testing::Test {
protected:
    // Builds the graph from the class comment, registers the root with the parameter pool, shows
    // it in the patchbay, and then swaps in a custom body for V. Every test starts from four
    // links, four cables and an unmodified root.
    void SetUp() override {
        installPolyphonySupport();
        root_ = std::make_unique<GizmolGroup>();
        root_->setName("main");
        a_ = &place<LayoutTone>(*root_, "A", 10, 20);
        voice_ = &voiceGroup("V", 110, 60);
        c_ = &place<LayoutFilter>(*root_, "C", 210, 40);
        d_ = &place<LayoutFilter>(*root_, "D", 310, 40);
        const std::string v = voice_->getId();
        input_ = LinkDescription(a_->getId(), 0, v, 0);
        sound_ = LinkDescription(v, 0, c_->getId(), 0);
        activity_ = LinkDescription(v, 1, d_->getId(), 0);  // the adapter's output 1 is MIDI
        midi_ = LinkDescription(v, 2, c_->getId(), 1);      // the adapter has no output 2
        // Each of the four links must be accepted, or the later link and cable counts, such as
        // four cables before wrapping, would be off from the start.
        for (const LinkDescription& link : {input_, sound_, activity_, midi_}) EXPECT_TRUE(root_->addLink(link));
        ParameterPool::instance().addGroup(*root_);

        frame_ = new wxFrame(nullptr, wxID_ANY, "polyphony");
        // The patchbay is built on the fixture's command processor, so commands submitted here act
        // on this patchbay and its scene.
        patchbay_ = new Patchbay(frame_, &commands_, wxDefaultPosition, wxSize(400, 300));
        patchbay_->setGroup(root_.get());
        // Builds a body for each module and a cable for each link from the root group. The frame
        // is never shown, so no OpenGL set-up is needed for these checks.
        patchbay_->rebuildScene();
        // V's body gets a height of its own, to be carried over.
        std::vector<GLObject*> bodies;
        scene().collectObjectsOf(voice_, bodies);
        // V's cables come off before its bodies are deleted and go back on only after the new body
        // exists, so no cable is left pointing at a deleted body.
        for (const LinkDescription& link : root_->getLinksOf(v)) scene().removeCable(link);
        for (GLObject* body : bodies) {
            scene().removeChild(body);
            delete body;
        }
        // The new body's height is 35, not the default of 20 seen in the no-body test, so a
        // carried-over height can be told apart from a freshly made one.
        Body::create(&scene(), voice_, 60, 35, GLVector(110, 60, 0), GLColor(0, 0, 0.9f, 1));
        for (const LinkDescription& link : root_->getLinksOf(v)) scene().addCable(link);
        // Clears the modified flag that building the graph set, so a test can see a command set it
        // and an undo clear it again.
        root_->setModified(false);
        // Drops messages from the setup so that errors() counts only what the test itself causes.
        environment_.notifier.messages.clear();
    }

    void TearDown() override {
        // Commands are cleared while the patchbay they point at still exists. The frame's Destroy
        // is deferred by wxWidgets, so events are pumped to let it finish before the root group
        // goes.
        commands_.ClearCommands();
        frame_->Destroy();
        pumpEvents(20);
        root_.reset();
    }

    template <typename Module>
    Module& place(GizmolGroup& group, const std::string& name, float x, float y) {
        return placeModule<Module>(group, name, x, y);
    }

    // Builds V with sample input 0, MIDI input 1, sample outputs 0 and 1, and MIDI output 2, then
    // wires F inside it. Its channel counts are what decide which outer links an adapter can keep.
    GizmolGroup& voiceGroup(const std::string& name, float x, float y) {
        auto group = std::make_unique<GizmolGroup>(root_.get());
        group->setName(name);
        ChannelCounts counts;
        counts.sampleIn = 1;
        counts.midiIn = 1;
        counts.sampleOut = 2;
        counts.midiOut = 1;
        EXPECT_TRUE(group->setChannelCounts(counts));
        group->setGeometry(Geometry(x, y, 0, 0), 0);
        LayoutFilter& f = place<LayoutFilter>(*group, "F", 0, 0);
        const std::string g = group->getId();
        // Both of V's inputs feed F's inputs 0 and 1, and F's output 0 feeds both of V's sample
        // outputs. This gives each outer link of V something inside to reach.
        for (const LinkDescription& link : {LinkDescription(g, 0, f.getId(), 0), LinkDescription(g, 1, f.getId(), 1),
                                            LinkDescription(f.getId(), 0, g, 0), LinkDescription(f.getId(), 0, g, 1)})
            EXPECT_TRUE(group->addLink(link));
        // Exports F's parameter 0 as V's parameter 0, so voice_->getParameter(0) in the tests
        // reaches F's cutoff.
        EXPECT_TRUE(group->addVirtualParameter(std::make_unique<VirtualParameter>(group.get(), 0, f.getParameter(0))));
        return static_cast<GizmolGroup&>(*root_->addChild(std::move(group)));
    }

    Scene& scene() { return *patchbay_->getScene(); }

    Body* bodyOf(const std::string& id) {
        std::vector<GLObject*> bodies;
        scene().collectObjectsOf(findGizmolById(id), bodies);
        // Returns null when the module has no object or more than one in the scene, so a duplicate
        // body left by a command fails the checks instead of passing.
        return bodies.size() == 1 ? dynamic_cast<Body*>(bodies.front()) : nullptr;
    }
    /// Position and size of the module's one body.
    std::string boxOf(const std::string& id) {
        // Formats the body's place and size as whole numbers, "x,y WxH". For V after SetUp the
        // place reads 110,60 and the height reads 35. Undo must reproduce the same string.
        Body* body = bodyOf(id);
        if (!body) return "no body";
        const GLVector p = body->getPosition();
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + " " +
               std::to_string(static_cast<int>(body->getWidth())) + "x" +
               std::to_string(static_cast<int>(body->getHeight()));
    }

    // Counts the cables drawing one given link, so a duplicated or missing cable for that link
    // shows as a count other than 1.
    int cablesFor(const LinkDescription& link) { return cablesDrawing(scene(), link); }
    int cables() {
        int found = 0;
        // Counts every cable in the scene, whatever link it draws, as a check on the total after
        // each step.
        for (GLObject* child : scene().children()) found += dynamic_cast<Cable*>(child) != nullptr;
        return found;
    }

    // Looks for the exact source-to-target pair, so the direction matters: pooled(a, b) does not
    // match a link made from b to a.
    static bool pooled(Parameter* source, Parameter* target) {
        const std::vector<ParameterLink>& links = ParameterPool::instance().getLinks();
        return std::find(links.begin(), links.end(), ParameterLink{source, target}) != links.end();
    }

    // Returns null when the id is missing from the root or names a child that is not a polyphonic
    // adapter. This is also how tests find the adapter among the root's children.
    PolyphonicGizmol* adapter(const std::string& id) {
        return dynamic_cast<PolyphonicGizmol*>(root_->getChild(id));
    }

    // Keeps only error messages, since other kinds may be recorded during normal commands.
    std::vector<RecordingNotifier::Message> errors() const {
        std::vector<RecordingNotifier::Message> found;
        for (const RecordingNotifier::Message& message : environment_.notifier.messages)
            if (message.kind == MessageKind::Error) found.push_back(message);
        return found;
    }

    LayoutEnvironment environment_;
    StandInPatchbayShell shell_;
    std::unique_ptr<GizmolGroup> root_;
    PatchbayCommandProcessor commands_;
    wxFrame* frame_ = nullptr;
    Patchbay* patchbay_ = nullptr;
    LayoutTone* a_ = nullptr;
    GizmolGroup* voice_ = nullptr;
    LayoutFilter* c_ = nullptr;
    LayoutFilter* d_ = nullptr;
    LinkDescription input_, sound_, activity_, midi_;
};

TEST_F(PolyphonyCommandsTest, PolyphonizeCarriesMatchingLinksAndUndoRedoRestoreEverything) {
    const std::string v = voice_->getId();
    // The tone's frequency drives V's exported cutoff, so the test can check that this parameter
    // link moves to the adapter and back.
    Parameter* frequency = a_->getParameter(0);
    Parameter* cutoff = voice_->getParameter(0);  // F's cutoff, exported
    ASSERT_TRUE(ParameterPool::instance().link(frequency, cutoff));
    const std::string before = groupText(*root_);
    const std::string box = boxOf(v);
    ASSERT_EQ(bodyOf(v)->getHeight(), 35);
    const PolyphonySettings chosen = settings(4, NoteProtection::Highest, StealingPriority::Oldest, true);

    // The processor keeps a submitted command, so this raw pointer can still be read afterwards
    // for the adapter id and the relinked links.
    auto* command = new PolyphonizeCommand(patchbay_, v, chosen);
    EXPECT_EQ(command->GetName(), "Polyphonize");
    ASSERT_TRUE(commands_.Submit(command, true));
    const std::string firstId = command->getAdapterId();
    PolyphonicGizmol* made = adapter(firstId);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(firstId, v);
    // V leaves the root but is not destroyed: the adapter holds the same object as voice zero,
    // which is what lets undo put it back by pointer.
    EXPECT_EQ(root_->getChild(v), nullptr);
    EXPECT_EQ(made->getVoiceZero(), voice_);
    EXPECT_EQ(PolyphonySettings::of(*made), chosen);
    EXPECT_TRUE(errors().empty());
    // The input and the sound output carry over with their channel numbers;
    // the activity output (MIDI on the adapter) and MIDI output 2 do not.
    const LinkDescription input(a_->getId(), 0, firstId, 0), sound(firstId, 0, c_->getId(), 0);
    std::vector<std::string> links;
    for (const LinkDescription& link : root_->getLinks()) links.push_back(linkText(link));
    // The root's links must be exactly these two, in this order. The activity link and MIDI output
    // link are gone rather than remapped.
    EXPECT_EQ(links, (std::vector<std::string>{linkText(input), linkText(sound)}));
    EXPECT_EQ(command->getRelinked(), (std::vector<LinkDescription>{input, sound}));
    EXPECT_EQ(cablesFor(input), 1);
    EXPECT_EQ(cablesFor(sound), 1);
    EXPECT_EQ(cables(), 2);
    // The adapter stands where V stood, as high as V's body was.
    ASSERT_NE(bodyOf(firstId), nullptr);
    // The adapter takes V's body place, 110,60, and V's custom height of 35 rather than the
    // default of 20.
    EXPECT_EQ(bodyOf(firstId)->getPosition(), GLVector(110, 60, 0));
    EXPECT_EQ(bodyOf(firstId)->getHeight(), 35);
    // The frequency link now targets the adapter's parameter 0, since the adapter's parameters are
    // voice zero's.
    EXPECT_TRUE(pooled(frequency, made->getParameter(0)));
    EXPECT_TRUE(root_->isModified());

    ASSERT_TRUE(commands_.Undo());
    // Undo must give back the root's full text as it was before submitting, and not merely an
    // equivalent graph.
    EXPECT_EQ(groupText(*root_), before);
    EXPECT_EQ(root_->getChild(v), voice_);
    EXPECT_EQ(findGizmolById(firstId), nullptr);
    EXPECT_EQ(boxOf(v), box);
    // All four original links get their cables back, including the two that the adapter could not
    // carry.
    for (const LinkDescription& link : {input_, sound_, activity_, midi_}) EXPECT_EQ(cablesFor(link), 1) << linkText(link);
    EXPECT_EQ(cables(), 4);
    EXPECT_TRUE(pooled(frequency, cutoff));
    // Undo also restores the modified flag, which was false after SetUp.
    EXPECT_FALSE(root_->isModified());

    ASSERT_TRUE(commands_.Redo());
    const std::string secondId = command->getAdapterId();
    // Each redo makes a new adapter with a fresh id, so later lookups must ask the command for the
    // id again instead of reusing firstId.
    EXPECT_NE(secondId, firstId);
    ASSERT_NE(adapter(secondId), nullptr);
    EXPECT_EQ(PolyphonySettings::of(*adapter(secondId)), chosen);
    EXPECT_TRUE(pooled(frequency, adapter(secondId)->getParameter(0)));
    EXPECT_EQ(cables(), 2);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PolyphonyCommandsTest, UndoGivesBackTheEnclosingGroupsExportOfAWrappedParameterWithItsLinks) {
    // The root exports V's parameter 0 (F's cutoff) as its parameter 5, which drives C.
    auto made = std::make_unique<VirtualParameter>(root_.get(), 5, voice_->getParameter(0));
    made->setName("Brightness");
    ASSERT_TRUE(root_->addVirtualParameter(std::move(made)));
    Parameter* exported = root_->getParameter(5);
    ASSERT_TRUE(ParameterPool::instance().link(exported, c_->getParameter(1)));

    auto* command = new PolyphonizeCommand(patchbay_, voice_->getId(), PolyphonySettings());
    ASSERT_TRUE(commands_.Submit(command, true));
    // Parameter 5 must be gone after wrapping rather than left pointing into V, which is now
    // inside the adapter.
    EXPECT_EQ(root_->getParameter(5), nullptr);  // the adapter's parameters are voice 0's: no export of them

    ASSERT_TRUE(commands_.Undo());
    // The restored export is checked by its target, its name and its pool link to C, since a new
    // object could come back with only some of these.
    auto* back = dynamic_cast<VirtualParameter*>(root_->getParameter(5));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTarget(), voice_->getParameter(0));
    EXPECT_EQ(back->getName(), "Brightness");
    EXPECT_TRUE(pooled(back, c_->getParameter(1)));
    EXPECT_TRUE(errors().empty());
}

TEST_F(PolyphonyCommandsTest, AModuleTheAdapterRefusesLeavesNoUndoStepAndTheLayoutUntouched) {
    // The tone has a single sample output: no activity output.
    const std::string before = groupText(*root_);
    const int marks = shell_.marks;
    // The tone has no activity output, so the adapter refuses it. Submit then returns false and
    // the processor keeps no undo step for it.
    EXPECT_FALSE(commands_.Submit(new PolyphonizeCommand(patchbay_, a_->getId(), PolyphonySettings()), true));
    EXPECT_FALSE(commands_.CanUndo());
    EXPECT_EQ(groupText(*root_), before);
    // Nothing in the scene moved: the four cables and the tone's body are untouched, and the root
    // is still unmodified.
    EXPECT_EQ(cables(), 4);
    EXPECT_NE(bodyOf(a_->getId()), nullptr);
    EXPECT_FALSE(root_->isModified());
    // The refusal reports exactly one error, and the shell's marks count stays as it was.
    ASSERT_EQ(errors().size(), 1u);  // the adapter's own box, once
    EXPECT_EQ(shell_.marks, marks);
}

TEST_F(PolyphonyCommandsTest, UnpolyphonizeThenUndoBringsTheAdapterBackWithItsIdAndSettings) {
    const std::string v = voice_->getId();
    // Parameter links into and out of voice 0's exported parameter.
    Parameter* frequency = a_->getParameter(0);
    Parameter* cutoff = voice_->getParameter(0);
    Parameter* outside = c_->getParameter(1);
    ASSERT_TRUE(ParameterPool::instance().link(frequency, cutoff));
    // Links both into and out of the cutoff, to check that each direction follows the parameter
    // through both commands.
    ASSERT_TRUE(ParameterPool::instance().link(cutoff, outside));
    const PolyphonySettings chosen = settings(3, NoteProtection::Lowest, StealingPriority::Newest, true);
    auto* polyphonize = new PolyphonizeCommand(patchbay_, v, chosen);
    ASSERT_TRUE(commands_.Submit(polyphonize, true));
    const std::string adapterId = polyphonize->getAdapterId();
    // Snapshot of the wrapped state, which undoing the unwrap must reproduce exactly.
    const std::string wrapped = groupText(*root_);

    auto* command = new UnpolyphonizeCommand(patchbay_, adapterId);
    EXPECT_EQ(command->GetName(), "UnPolyphonize");
    ASSERT_TRUE(commands_.Submit(command, true));
    EXPECT_EQ(findGizmolById(adapterId), nullptr);
    EXPECT_EQ(root_->getChild(v), voice_);
    EXPECT_EQ(command->getModuleId(), v);
    // Only input_ and sound_ come back, because wrapping already dropped the other two. Unwrapping
    // restores what the adapter carried, not what V once had.
    EXPECT_EQ(root_->getLinks(), (std::vector<LinkDescription>{input_, sound_}));
    EXPECT_EQ(cables(), 2);
    // V's body returns at the adapter's place, 110,60, and with V's height of 35.
    EXPECT_EQ(bodyOf(v)->getHeight(), 35);
    EXPECT_EQ(bodyOf(v)->getPosition(), GLVector(110, 60, 0));
    EXPECT_TRUE(pooled(frequency, cutoff));
    EXPECT_TRUE(pooled(cutoff, outside));

    ASSERT_TRUE(commands_.Undo());
    PolyphonicGizmol* back = adapter(adapterId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getVoiceZero(), voice_);
    EXPECT_EQ(PolyphonySettings::of(*back), chosen);
    // The adapter comes back under its old id with its settings, and the root's text matches the
    // snapshot.
    EXPECT_EQ(groupText(*root_), wrapped);
    EXPECT_EQ(cables(), 2);
    EXPECT_TRUE(pooled(frequency, back->getParameter(0)));
    EXPECT_TRUE(pooled(back->getParameter(0), outside));

    // Both undone: V is back as at the start.
    ASSERT_TRUE(commands_.Undo());
    EXPECT_EQ(root_->getChild(v), voice_);
    EXPECT_EQ(root_->getLinks().size(), 4u);
    EXPECT_TRUE(pooled(frequency, cutoff));
    EXPECT_TRUE(pooled(cutoff, outside));
    EXPECT_TRUE(errors().empty());
}

TEST_F(PolyphonyCommandsTest, RedoOfAnUnpolyphonizeFindsTheAdapterARedonePolyphonizeMadeAnew) {
    // Every Do of Polyphonize makes an adapter with a new id; the Unpolyphonize
    // after it must still take that adapter apart when redone.
    const std::string v = voice_->getId();
    // Returns at the first adapter it finds, and is true only if that adapter wraps V.
    auto wrapped = [&] {
        for (const std::string& id : root_->getChildIds())
            if (PolyphonicGizmol* made = adapter(id)) return made->getVoiceZero() == voice_;
        return false;
    };
    auto* polyphonize = new PolyphonizeCommand(patchbay_, v, settings(3, NoteProtection::None,
                                                                         StealingPriority::Arbitrary, false));
    ASSERT_TRUE(commands_.Submit(polyphonize, true));
    ASSERT_TRUE(commands_.Submit(new UnpolyphonizeCommand(patchbay_, polyphonize->getAdapterId()), true));
    EXPECT_EQ(root_->getChild(v), voice_);
    // Two rounds of undo, undo, redo, redo. The second round fails if the unpolyphonize keeps an
    // adapter id from an earlier redo.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(commands_.Undo()) << round;
        EXPECT_TRUE(wrapped()) << round;
        ASSERT_TRUE(commands_.Undo()) << round;
        EXPECT_EQ(root_->getChild(v), voice_) << round;
        ASSERT_TRUE(commands_.Redo()) << round;
        EXPECT_TRUE(wrapped()) << round;
        ASSERT_TRUE(commands_.Redo()) << round;
        // After both redos V must be free again, which means the unpolyphonize took apart the
        // adapter made by the latest redo.
        EXPECT_EQ(root_->getChild(v), voice_) << round << ": the redo took the new adapter apart";
        EXPECT_FALSE(wrapped()) << round;
        EXPECT_EQ(cables(), 2) << round;
    }
}

TEST_F(PolyphonyCommandsTest, RedoOfAnEditFindsTheAdapterARedonePolyphonizeMadeAnew) {
    const std::string v = voice_->getId();
    auto* polyphonize = new PolyphonizeCommand(patchbay_, v, settings(3, NoteProtection::None,
                                                                         StealingPriority::Arbitrary, false));
    ASSERT_TRUE(commands_.Submit(polyphonize, true));
    const PolyphonySettings edited = settings(5, NoteProtection::Highest, StealingPriority::Oldest, true);
    ASSERT_TRUE(commands_.Submit(new EditPolyphonyCommand(patchbay_, polyphonize->getAdapterId(), edited), true));
    // Undo both commands, then redo both. The edit's redo has to find the adapter under the id
    // given to it by the polyphonize redo.
    ASSERT_TRUE(commands_.Undo());
    ASSERT_TRUE(commands_.Undo());
    ASSERT_TRUE(commands_.Redo());
    ASSERT_TRUE(commands_.Redo()) << "the edit finds the adapter under its new id";
    ASSERT_NE(adapter(polyphonize->getAdapterId()), nullptr);
    EXPECT_EQ(PolyphonySettings::of(*adapter(polyphonize->getAdapterId())), edited);
    // Undoing the edit puts back the settings the adapter was made with: 3 voices, no protection,
    // arbitrary stealing, no retrigger.
    ASSERT_TRUE(commands_.Undo());
    EXPECT_EQ(PolyphonySettings::of(*adapter(polyphonize->getAdapterId())),
              settings(3, NoteProtection::None, StealingPriority::Arbitrary, false));
}

TEST_F(PolyphonyCommandsTest, EditingKeepsTheVoicesWhenTheCountStaysAndUndoRestoresTheSettings) {
    const PolyphonySettings first = settings(4, NoteProtection::Highest, StealingPriority::Oldest, false);
    auto* polyphonize = new PolyphonizeCommand(patchbay_, voice_->getId(), first);
    ASSERT_TRUE(commands_.Submit(polyphonize, true));
    PolyphonicGizmol* made = adapter(polyphonize->getAdapterId());
    ASSERT_NE(made, nullptr);
    const std::vector<Gizmol*> voices = made->getVoices();
    // Counts progress titles shown so far. Cloning voices would show more, so an unchanged count
    // means no cloning took place.
    const std::size_t progressShown = environment_.notifier.progressTitles.size();

    // Changes only the stealing priority and keeps the voice count at 4, so the existing voices
    // must stay as the same objects.
    PolyphonySettings edited = first;
    edited.stealingPriority = StealingPriority::Newest;
    auto* edit = new EditPolyphonyCommand(patchbay_, made->getId(), edited);
    EXPECT_EQ(edit->GetName(), "Polyphonic Adapter");
    ASSERT_TRUE(commands_.Submit(edit, true));
    // The adapter's voices are the same pointers as before the edit, so no voice was made again.
    EXPECT_EQ(made->getVoices(), voices);  // not cloned again
    EXPECT_EQ(environment_.notifier.progressTitles.size(), progressShown);
    EXPECT_EQ(PolyphonySettings::of(*made), edited);
    ASSERT_TRUE(commands_.Undo());
    EXPECT_EQ(PolyphonySettings::of(*made), first);
    EXPECT_EQ(made->getVoices(), voices);

    // Changing the voice count from 4 to 6 does change the voices; undo then restores every
    // setting, count included.
    edited.voices = 6;
    ASSERT_TRUE(commands_.Submit(new EditPolyphonyCommand(patchbay_, made->getId(), edited), true));
    EXPECT_EQ(made->getVoiceCount(), 6u);
    ASSERT_TRUE(commands_.Undo());
    EXPECT_EQ(PolyphonySettings::of(*made), first);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PolyphonyCommandsTest, AStepSequencerInsideKeepsItsPatternsThroughPolyphonizeAndUndo) {
    std::unique_ptr<Gizmol> made = Factory::instance().createGizmol("com.sarnox.MidiStepSequencer", "");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->init());
    auto* sequencer = static_cast<MidiSequencer*>(voice_->addChild(std::move(made)));
    // Writes a step value of 90 into voice zero's sequencer before wrapping, so each clone can be
    // checked for it.
    ASSERT_TRUE(sequencer->setStep(3, 2, 60, 90));
    const std::string sequencerId = sequencer->getId();

    auto* command = new PolyphonizeCommand(patchbay_, voice_->getId(), settings(2, NoteProtection::None,
                                                                                StealingPriority::Arbitrary, false));
    ASSERT_TRUE(commands_.Submit(command, true));
    PolyphonicGizmol* adapterMade = adapter(command->getAdapterId());
    ASSERT_NE(adapterMade, nullptr);
    // Wrapping leaves voice zero's own sequencer in place, under its id and with its step value
    // unchanged.
    EXPECT_EQ(voice_->getChild(sequencerId), sequencer);
    EXPECT_EQ(sequencer->getStep(3, 2, 60), 90);
    // Every clone was written from voice 0 with its patterns.
    ASSERT_EQ(adapterMade->getVoices().size(), 3u);
    for (Gizmol* clone : adapterMade->getVoices()) {
        auto& group = dynamic_cast<GizmolGroup&>(*clone);
        int found = 0;
        for (const std::string& id : group.getChildIds())
            if (auto* copy = dynamic_cast<MidiSequencer*>(group.getChild(id))) found += copy->getStep(3, 2, 60) == 90;
        EXPECT_EQ(found, 1);
    }

    ASSERT_TRUE(commands_.Undo());
    ASSERT_EQ(root_->getChild(voice_->getId()), voice_);
    // After undo, V is back in the root and still holds the very same sequencer object.
    EXPECT_EQ(voice_->getChild(sequencerId), sequencer);
    EXPECT_EQ(sequencer->getStep(3, 2, 60), 90);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PolyphonyCommandsTest, WithoutABodyInTheSceneTheNewBodyGetsTheDefaultSize) {
    Body* body = bodyOf(voice_->getId());
    ASSERT_NE(body, nullptr);
    // Removes V's cables and body so the command finds no body to copy a size from.
    for (const LinkDescription& link : root_->getLinksOf(voice_->getId())) scene().removeCable(link);
    scene().removeChild(body);
    delete body;

    auto* command = new PolyphonizeCommand(patchbay_, voice_->getId(), PolyphonySettings());
    ASSERT_TRUE(commands_.Submit(command, true));
    Body* made = bodyOf(command->getAdapterId());
    ASSERT_NE(made, nullptr);
    // With no body to copy from, the adapter gets the default height of 20, and its place comes
    // from V's stored geometry, 110,60.
    EXPECT_EQ(made->getHeight(), 20);
    EXPECT_EQ(made->getPosition(), GLVector(110, 60, 0));  // its stored place
}

TEST_F(PolyphonyCommandsTest, TheMenuActionSubmitsWhatTheDialogAnswered) {
    CannedPolyphonyAsker asker;
    const std::string v = voice_->getId();

    // Cancelled, or "UnPolyphonize" on a plain module: nothing.
    asker.choice = PolyphonyChoice::Cancel;
    EXPECT_FALSE(PolyphonyMenuAction::run(*patchbay_, v));
    asker.choice = PolyphonyChoice::Unpolyphonize;
    EXPECT_FALSE(PolyphonyMenuAction::run(*patchbay_, v));
    EXPECT_FALSE(commands_.CanUndo());
    EXPECT_EQ(asker.asks, 2);
    EXPECT_EQ(asker.askedFor, v);

    asker.choice = PolyphonyChoice::Apply;
    asker.settings = settings(2, NoteProtection::All, StealingPriority::Quietest, false);
    // Applying on a plain module submits a Polyphonize. The new adapter is then found by scanning
    // the root's children.
    ASSERT_TRUE(PolyphonyMenuAction::run(*patchbay_, v));
    EXPECT_EQ(commands_.GetCurrentCommand()->GetName(), "Polyphonize");
    ASSERT_EQ(root_->getChild(v), nullptr);
    std::string adapterId;
    for (const std::string& id : root_->getChildIds())
        if (adapter(id)) adapterId = id;
    ASSERT_FALSE(adapterId.empty());

    asker.settings.stealingPriority = StealingPriority::Newest;
    // Applying on an adapter submits an edit, named "Polyphonic Adapter", instead of wrapping the
    // adapter again.
    ASSERT_TRUE(PolyphonyMenuAction::run(*patchbay_, adapterId));
    EXPECT_EQ(commands_.GetCurrentCommand()->GetName(), "Polyphonic Adapter");
    EXPECT_EQ(adapter(adapterId)->getStealingPriority(), StealingPriority::Newest);

    asker.choice = PolyphonyChoice::Unpolyphonize;
    // Unpolyphonize on an adapter submits the unwrap, which puts V back in the root as the same
    // object.
    ASSERT_TRUE(PolyphonyMenuAction::run(*patchbay_, adapterId));
    EXPECT_EQ(commands_.GetCurrentCommand()->GetName(), "UnPolyphonize");
    EXPECT_EQ(root_->getChild(v), voice_);
}

}  // namespace
}  // namespace sarnox::test
