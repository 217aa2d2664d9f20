// Grouping the selection, editing a group's channels and inserting a layout, against real groups and a shown scene.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include <gtest/gtest.h>

#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "factory/LayoutTestModules.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/EditGroupCommand.h"
#include "patchbay/GroupPropertiesAsker.h"
#include "patchbay/GroupSelectionCommand.h"
#include "patchbay/MergeGroupCommand.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "patchbay/Scene.h"
#include "support/GuiTestApp.h"
#include "support/ProbeGizmol.h"
#include "support/StandInPatchbayShell.h"
#include "GraphText.h"

namespace sarnox::test {
namespace {

/// Answers every ask with the canned properties (or cancels), counting the asks.
class CannedAsker : public GroupPropertiesAsker {
public:
    // The value install returns is kept in previous_ and handed back to install by the destructor,
    // so this asker answers for exactly as long as it lives.
    CannedAsker() : previous_(install(this)) {}
    ~CannedAsker() override { install(previous_); }
    // Every call is counted, cancelled ones included. On a cancel, answer is left as it came and
    // false is returned; otherwise the whole of properties is copied into it.
    bool ask(wxWindow*, GizmolGroup&, GroupProperties& answer) override {
        ++asks;
        if (!ok) return false;
        answer = properties;
        return true;
    }
    // The answer given on every ask that is not cancelled. SetUp sets its counts to one input and
    // one output.
    GroupProperties properties;
    // False makes ask cancel, which makes the command's Submit answer false.
    bool ok = true;
    // Tests read this to show that a redo reuses the first answer instead of asking again.
    int asks = 0;

private:
    // Whatever asker was installed when this one was made; the destructor puts it back.
    GroupPropertiesAsker* previous_;
};

/// A root group with tone A feeding filter B feeding filter C, shown in a
/// hidden patchbay whose commands go to a command processor.
class GroupingCommandsTest : public ::testing::Test {
protected:
    // Root holds A, B and C, linked A:0>B:0 and B:0>C:0, shown in a patchbay whose commands go to
    // commands_. The modified flag is cleared only after everything is built, so tests can see a
    // command set it and an undo clear it again.
    void SetUp() override {
        root_ = std::make_unique<GizmolGroup>();
        root_->setName("main");
        a_ = &place<LayoutTone>(*root_, "A", 10, 20);
        b_ = &place<LayoutFilter>(*root_, "B", 110, 20);
        c_ = &place<LayoutFilter>(*root_, "C", 210, 40);
        ab_ = LinkDescription(a_->getId(), 0, b_->getId(), 0);
        bc_ = LinkDescription(b_->getId(), 0, c_->getId(), 0);
        ASSERT_TRUE(root_->addLink(ab_));
        ASSERT_TRUE(root_->addLink(bc_));
        // The frame is owned by wxWidgets and the patchbay is its child, so both go with
        // frame_->Destroy() in TearDown.
        frame_ = new wxFrame(nullptr, wxID_ANY, "grouping");
        patchbay_ = new Patchbay(frame_, &commands_, wxDefaultPosition, wxSize(400, 300));
        patchbay_->setGroup(root_.get());
        patchbay_->rebuildScene();
        root_->setModified(false);
        // The default answer: one input and one output. A group made with it reports one input
        // channel and one output channel.
        asker_.properties.counts = ChannelCounts::inLayoutOrder(1, 1, 0, 0, 0, 0, 0, 0);
    }

    // Commands are cleared first, while root_ still exists, because they can hold modules and
    // groups that belong to it. wxWidgets defers a frame's Destroy until idle time, so events are
    // pumped before root_ is released. Without that, the patchbay could outlive the group it
    // shows.
    void TearDown() override {
        commands_.ClearCommands();
        frame_->Destroy();
        pumpEvents(20);
        root_.reset();
    }

    // Forwards to placeModule, which expects init to succeed, names the module and stores its
    // position in geometry slot 0.
    template <typename Module>
    Module& place(GizmolGroup& group, const std::string& name, float x, float y) {
        return placeModule<Module>(group, name, x, y);
    }

    Scene& scene() { return *patchbay_->getScene(); }

    // Marks every scene object collected for the module as selected. The ASSERT stops only this
    // helper, and it fires when the module has no object in the scene.
    void select(const std::string& id) {
        std::vector<GLObject*> bodies;
        scene().collectObjectsOf(findGizmolById(id), bodies);
        ASSERT_FALSE(bodies.empty());
        for (GLObject* body : bodies) body->setSelected(true);
    }
    // The scene's current selection, which is what GroupSelectionCommand is given.
    std::vector<GLObject*> selected() {
        std::vector<GLObject*> objects;
        scene().collectSelected(objects);
        return objects;
    }

    int cablesFor(const LinkDescription& link) { return cablesDrawing(scene(), link); }
    // Counts only Body objects, so cables and other children are ignored. For example, A, B and C
    // give 3, and after B and C are grouped, A and the group give 2.
    int bodies() {
        int found = 0;
        for (GLObject* child : scene().children()) found += dynamic_cast<Body*>(child) != nullptr;
        return found;
    }

    // Returns false when either id is unknown. Otherwise it builds the expected link from source's
    // parameter sourceId to target's parameter targetId and looks for an equal one among the
    // source's links.
    static bool parameterLinked(const std::string& source, int sourceId, const std::string& target, int targetId) {
        Gizmol* from = findGizmolById(source);
        Gizmol* to = findGizmolById(target);
        if (!from || !to) return false;
        std::vector<ParameterLink> links;
        from->getLinks(links);
        const ParameterLink wanted{from->getParameter(sourceId), to->getParameter(targetId)};
        return std::find(links.begin(), links.end(), wanted) != links.end();
    }

    // Members are built before SetUp runs, so asker_ is already installed when any command first
    // asks for properties.
    LayoutEnvironment environment_;
    StandInPatchbayShell shell_;
    CannedAsker asker_;
    std::unique_ptr<GizmolGroup> root_;
    PatchbayCommandProcessor commands_;
    wxFrame* frame_ = nullptr;
    Patchbay* patchbay_ = nullptr;
    // Raw pointers into modules that root_ owns. They are valid only until root_ is reset in
    // TearDown.
    LayoutTone* a_ = nullptr;
    LayoutFilter* b_ = nullptr;
    LayoutFilter* c_ = nullptr;
    // A's output 0 into B's input 0, and B's output 0 into C's input 0.
    LinkDescription ab_;
    LinkDescription bc_;
};

// Grouping B and C leaves A outside. The link that crosses the selection edge (A to B) must go,
// while B to C moves into the group. Parameter links survive on both sides, and one undo brings
// back the exact text, cables, bodies and the cleared modified flag.
TEST_F(GroupingCommandsTest, GroupingKeepsTheInnerLinkDropsTheOuterAndUndoRedoRestoreExactly) {
    const std::string aId = a_->getId(), bId = b_->getId(), cId = c_->getId();
    ParameterPool& pool = ParameterPool::instance();
    // Each root child is registered with the pool before the two parameter links below are made.
    for (const std::string& id : root_->getChildIds()) pool.addSource(*root_->getChild(id));
    ASSERT_TRUE(pool.link(a_->getParameter(0), b_->getParameter(0)));  // from outside the selection
    ASSERT_TRUE(pool.link(b_->getParameter(1), c_->getParameter(0)));  // inside it
    b_->setCustomData("state", "kept");  // module state written with the selection
    // Snapshot of ids, names, positions and sorted links, compared after each undo.
    const std::string before = groupText(*root_);
    select(bId);
    select(cId);
    // Cleared so that only the switches this command makes are compared: drawing turned off for
    // the change, then on again.
    shell_.drawingSwitches.clear();

    // Geometry(300, 200) is where the new group goes. The processor owns the command once it is
    // submitted, and wxCommandProcessor deletes a command whose Do fails.
    auto* command = new GroupSelectionCommand(*root_, selected(), patchbay_, Geometry(300, 200, 0, 0));
    ASSERT_TRUE(commands_.Submit(command, true));
    EXPECT_EQ(command->GetName(), "Group Selection");
    EXPECT_EQ(shell_.drawingSwitches, (std::vector<bool>{false, true}));
    EXPECT_EQ(asker_.asks, 1);
    const std::string groupId = command->getGroupId();
    auto* group = dynamic_cast<GizmolGroup*>(root_->getChild(groupId));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getName(), "Group");  // an empty name in the dialog
    // A and the new group.
    EXPECT_EQ(root_->getChildIds().size(), 2u);
    EXPECT_TRUE(root_->getLinks().empty());  // the outer link went
    ASSERT_NE(group->getChild(bId), nullptr);
    ASSERT_NE(group->getChild(cId), nullptr);
    EXPECT_EQ(group->getLinks(), std::vector<LinkDescription>{bc_});  // the inner one stayed
    EXPECT_EQ(group->getChild(bId)->getName(), "B");
    // restoredState shows that B in the group was rebuilt from the state written with the
    // selection.
    EXPECT_EQ(static_cast<LayoutFilter*>(group->getChild(bId))->restoredState, "kept");
    // Taken from the default answer's one input.
    EXPECT_EQ(group->getInputChannels().size(), 1u);
    EXPECT_TRUE(parameterLinked(aId, 0, bId, 0));
    EXPECT_TRUE(parameterLinked(bId, 1, cId, 0));
    // A's body and the group's body; B and C now live inside the group and are not drawn here.
    EXPECT_EQ(bodies(), 2);
    EXPECT_TRUE(root_->isModified());

    ASSERT_TRUE(commands_.Undo());
    // The undo gives back the same ids, names, positions and links as before grouping, not just
    // equivalent ones.
    EXPECT_EQ(groupText(*root_), before);
    EXPECT_EQ(cablesFor(ab_), 1);
    EXPECT_EQ(cablesFor(bc_), 1);
    EXPECT_EQ(bodies(), 3);
    EXPECT_TRUE(parameterLinked(aId, 0, bId, 0));
    EXPECT_TRUE(parameterLinked(bId, 1, cId, 0));
    EXPECT_EQ(static_cast<LayoutFilter*>(root_->getChild(bId))->restoredState, "kept");
    // The flag returns to the cleared value SetUp left, not merely to some value.
    EXPECT_FALSE(root_->isModified());
    // Drawing was switched back on after the undo as well.
    EXPECT_TRUE(shell_.drawing);

    ASSERT_TRUE(commands_.Redo());
    EXPECT_EQ(asker_.asks, 1);  // a redo reuses the answers
    ASSERT_NE(dynamic_cast<GizmolGroup*>(root_->getChild(groupId)), nullptr);
    // The group keeps its id across redo, so anything that names it by id still finds it.
    EXPECT_EQ(command->getGroupId(), groupId);
    ASSERT_TRUE(commands_.Undo());
    EXPECT_EQ(groupText(*root_), before);
    EXPECT_EQ(cablesFor(ab_), 1);
    // No message reached the notifier during grouping, undo, redo or the second undo.
    EXPECT_TRUE(environment_.notifier.messages.empty());
}

// A cancelled ask rejects the Submit before any change or drawing switch, and nothing enters the
// history. A later answer then supplies the group's name, author, version and channel counts.
TEST_F(GroupingCommandsTest, CancelledPropertiesChangeNothingAndTheNameAndCountsComeFromTheAnswer) {
    const std::string before = groupText(*root_);
    select(a_->getId());
    asker_.ok = false;
    shell_.drawingSwitches.clear();
    // The failed command is deleted by the processor and not stored, hence CanUndo stays false.
    EXPECT_FALSE(commands_.Submit(new GroupSelectionCommand(*root_, selected(), patchbay_, Geometry()), true));
    EXPECT_EQ(groupText(*root_), before);
    // The cancel comes before drawing is switched off, so not even one switch is recorded.
    EXPECT_TRUE(shell_.drawingSwitches.empty());
    EXPECT_FALSE(commands_.CanUndo());

    asker_.ok = true;
    asker_.properties.name = "Voices";
    asker_.properties.author = "me@example.org";
    asker_.properties.versionMajor = 2;
    asker_.properties.versionMinor = 3;
    // Two sample inputs, one sample output and one MIDI input. The group then reports 3 inputs (2
    // + 1) and 1 output.
    asker_.properties.counts = ChannelCounts::inLayoutOrder(2, 1, 1, 0, 0, 0, 0, 0);
    // The selection still holds A, because the cancelled command changed nothing.
    auto* command = new GroupSelectionCommand(*root_, selected(), patchbay_, Geometry());
    ASSERT_TRUE(commands_.Submit(command, true));
    auto* group = dynamic_cast<GizmolGroup*>(root_->getChild(command->getGroupId()));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getName(), "Voices");
    EXPECT_EQ(group->getAuthor(), "me@example.org");
    std::uint16_t major = 0, minor = 0;
    group->getVersion(major, minor);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 3);
    EXPECT_EQ(group->getInputChannels().size(), 3u);
    EXPECT_EQ(group->getOutputChannels().size(), 1u);
}

// An empty selection is not refused. The group is placed at (5, 6) with the default one input and
// one output, so the scene has 4 bodies until the undo.
TEST_F(GroupingCommandsTest, NothingSelectedStillMakesAnEmptyGroupWithTheChosenChannels) {
    const std::string before = groupText(*root_);
    auto* command = new GroupSelectionCommand(*root_, {}, patchbay_, Geometry(5, 6, 0, 0));
    ASSERT_TRUE(commands_.Submit(command, true));
    auto* group = dynamic_cast<GizmolGroup*>(root_->getChild(command->getGroupId()));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getChildCount(), 0u);
    EXPECT_EQ(group->getInputChannels().size(), 1u);
    EXPECT_EQ(group->getOutputChannels().size(), 1u);
    EXPECT_EQ(bodies(), 4);
    ASSERT_TRUE(commands_.Undo());
    EXPECT_EQ(groupText(*root_), before);
    EXPECT_EQ(bodies(), 3);
}

/// Links of a group G (2 sample inputs, 1 MIDI input, 1 sample output) in the root and inside it.
class EditGroupTest : public GroupingCommandsTest {
protected:
    // G is added to root with 2 sample inputs (channels 0 and 1), 1 MIDI input (channel 2) and 1
    // sample output (channel 0). Inside G, its input channels appear as producers and its output
    // as a listener. The scene is rebuilt last so G, the MIDI source and their cables are drawn.
    void SetUp() override {
        GroupingCommandsTest::SetUp();
        auto made = std::make_unique<GizmolGroup>(root_.get());
        ASSERT_TRUE(made->setChannelCounts(ChannelCounts::inLayoutOrder(2, 1, 1, 0, 0, 0, 0, 0)));
        made->setName("G");
        group_ = static_cast<GizmolGroup*>(root_->addChild(std::move(made)));
        const std::string g = group_->getId();
        auto midi = std::make_unique<ProbeGizmol>(ChannelCounts::inLayoutOrder(0, 0, 0, 1, 0, 0, 0, 0));
        ASSERT_TRUE(midi->init());
        midi_ = root_->addChild(std::move(midi));
        inner_ = &place<LayoutFilter>(*group_, "F", 0, 0);
        // Outside: A into sample input 0, B into sample input 1, the MIDI source into MIDI input (channel 2).
        outer_ = {LinkDescription(a_->getId(), 0, g, 0), LinkDescription(b_->getId(), 0, g, 1),
                  LinkDescription(midi_->getId(), 0, g, 2), LinkDescription(g, 0, c_->getId(), 0)};
        // The streamed text names the link that was refused when the assert fails.
        for (const LinkDescription& link : outer_) ASSERT_TRUE(root_->addLink(link)) << linkText(link);
        // Inside: sample input 0 and the MIDI input into F, F into the output.
        inside_ = {LinkDescription(g, 0, inner_->getId(), 0), LinkDescription(g, 2, inner_->getId(), 1),
                   LinkDescription(inner_->getId(), 0, g, 0)};
        for (const LinkDescription& link : inside_) ASSERT_TRUE(group_->addLink(link)) << linkText(link);
        patchbay_->rebuildScene();
    }

    // Sorted text lets link lists be compared regardless of order.
    static std::vector<std::string> texts(const std::vector<LinkDescription>& links) {
        std::vector<std::string> out;
        for (const LinkDescription& link : links) out.push_back(linkText(link));
        std::sort(out.begin(), out.end());
        return out;
    }

    GizmolGroup* group_ = nullptr;
    Gizmol* midi_ = nullptr;
    LayoutFilter* inner_ = nullptr;
    std::vector<LinkDescription> outer_;
    std::vector<LinkDescription> inside_;
};

// Counts go from (2, 1, 1) to (1, 1, 1), so sample input 1 disappears and the MIDI input shifts
// from channel 2 to channel 1. Outside, B>G:1 is dropped and MIDI>G:2 becomes MIDI>G:1. Inside,
// G:2>F:1 becomes G:1>F:1. A>G:0 and G:0>C:0 stay as they are.
TEST_F(EditGroupTest, FewerSampleInputsDropOnlyTheLinkOfTheGoneChannelAndMidiLinksFollowTheirChannel) {
    const std::string g = group_->getId();
    const auto outerBefore = texts(root_->getLinksOf(g));
    const auto insideBefore = texts(group_->getLinks());
    asker_.properties.counts = ChannelCounts::inLayoutOrder(1, 1, 1, 0, 0, 0, 0, 0);
    asker_.properties.name = "G2";
    ASSERT_TRUE(commands_.Submit(new EditGroupCommand(*group_, patchbay_), true));
    EXPECT_EQ(commands_.GetCurrentCommand()->GetName(), "Edit group properties");

    // One sample input plus the MIDI input.
    ASSERT_EQ(group_->getInputChannels().size(), 2u);
    EXPECT_EQ(group_->getName(), "G2");
    // Sample input 1 is gone with its link; the MIDI input is channel 1 now.
    EXPECT_EQ(texts(root_->getLinksOf(g)),
              texts({LinkDescription(a_->getId(), 0, g, 0), LinkDescription(midi_->getId(), 0, g, 1),
                     LinkDescription(g, 0, c_->getId(), 0)}));
    EXPECT_EQ(texts(group_->getLinks()),
              texts({LinkDescription(g, 0, inner_->getId(), 0), LinkDescription(g, 1, inner_->getId(), 1),
                     LinkDescription(inner_->getId(), 0, g, 0)}));
    // G stays active and the patchbay still shows root; editing does not enter the group.
    EXPECT_TRUE(group_->isActive());
    EXPECT_EQ(patchbay_->shownGroup(), root_.get());
    // The scene was reset for the new connectors; the hidden patchbay builds it at its first frame.
    patchbay_->rebuildScene();
    // Exactly one cable draws the renumbered MIDI link.
    EXPECT_EQ(cablesFor(LinkDescription(midi_->getId(), 0, g, 1)), 1);

    ASSERT_TRUE(commands_.Undo());
    // Undo restores all three inputs, the old name and both link sets, including B>G:1, which was
    // dropped.
    EXPECT_EQ(group_->getInputChannels().size(), 3u);
    EXPECT_EQ(group_->getName(), "G");
    EXPECT_EQ(texts(root_->getLinksOf(g)), outerBefore);
    EXPECT_EQ(texts(group_->getLinks()), insideBefore);
    patchbay_->rebuildScene();
    // outer_[1] is B>G:1; it is drawn again after the undo.
    EXPECT_EQ(cablesFor(outer_[1]), 1);
    ASSERT_TRUE(commands_.Redo());
    // After the redo: A>G:0, MIDI>G:1 and G:0>C:0. The redo did not ask again.
    EXPECT_EQ(root_->getLinksOf(g).size(), 3u);
    EXPECT_EQ(asker_.asks, 1);
}

// Editing the root applies name, author and version only. The answered counts of 4 and 4 leave it
// with no inputs, both after the edit and after its undo.
TEST_F(EditGroupTest, TheRootChangesOnlyNameAuthorAndVersion) {
    const std::string before = groupText(*root_);
    root_->setAuthor("old");
    asker_.properties.counts = ChannelCounts::inLayoutOrder(4, 4, 0, 0, 0, 0, 0, 0);
    asker_.properties.name = "renamed";
    asker_.properties.author = "new";
    asker_.properties.versionMajor = 3;
    asker_.properties.versionMinor = 1;
    ASSERT_TRUE(commands_.Submit(new EditGroupCommand(*root_, patchbay_), true));
    EXPECT_EQ(root_->getName(), "renamed");
    EXPECT_EQ(root_->getAuthor(), "new");
    EXPECT_TRUE(root_->getInputChannels().empty());
    std::uint16_t major = 0, minor = 0;
    root_->getVersion(major, minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 1);

    ASSERT_TRUE(commands_.Undo());
    EXPECT_EQ(root_->getName(), "main");
    EXPECT_EQ(root_->getAuthor(), "old");
    root_->getVersion(major, minor);
    // Undo brings back the version the root had before the edit, 1.0.
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
    EXPECT_TRUE(root_->getInputChannels().empty());

    // Cancelled: nothing but the mark.
    asker_.ok = false;
    // The cancelled command on G is refused and G keeps its three inputs and its name.
    EXPECT_FALSE(commands_.Submit(new EditGroupCommand(*group_, patchbay_), true));
    EXPECT_EQ(group_->getInputChannels().size(), 3u);
    EXPECT_EQ(group_->getName(), "G");
}

// Merging moves P, L and their link out of the imported group into root, and undo moves them back.
// After undo and redo there must be one copy of each module, one link and one cable. Clearing the
// history after a final undo deletes the imported group along with the modules in it.
TEST_F(GroupingCommandsTest, InsertedLayoutUndoneAndRedoneLeavesOneCopyAndOneLink) {
    auto imported = std::make_unique<GizmolGroup>();
    LayoutTone& p = place<LayoutTone>(*imported, "P", 0, 0);
    LayoutFilter& l = place<LayoutFilter>(*imported, "L", 50, 0);
    const std::string pId = p.getId(), lId = l.getId();
    const LinkDescription pl(pId, 0, lId, 0);
    ASSERT_TRUE(imported->addLink(pl));
    // A parameter link made before the merge, checked again after the redo.
    ASSERT_TRUE(ParameterPool::instance().link(p.getParameter(0), l.getParameter(0)));
    auto* command = new MergeGroupCommand(std::move(imported), patchbay_);
    ASSERT_TRUE(commands_.Submit(command, true));
    EXPECT_EQ(command->GetName(), "Insert Layout");
    // The imported group is emptied by the merge; its modules now belong to root.
    EXPECT_EQ(command->getImported()->getChildCount(), 0u);
    EXPECT_NE(root_->getChild(pId), nullptr);
    EXPECT_EQ(root_->getLinksOf(lId), std::vector<LinkDescription>{pl});
    EXPECT_EQ(cablesFor(pl), 1);

    ASSERT_TRUE(commands_.Undo());
    EXPECT_EQ(root_->getChild(pId), nullptr);
    EXPECT_EQ(root_->getLinksOf(lId).size(), 0u);
    // Undo returns both modules and the P>L link to the imported group.
    EXPECT_EQ(command->getImported()->getChildCount(), 2u);
    EXPECT_EQ(command->getImported()->getLinks(), std::vector<LinkDescription>{pl});
    EXPECT_EQ(cablesFor(pl), 0);
    EXPECT_EQ(bodies(), 3);

    ASSERT_TRUE(commands_.Redo());
    // A, B, C, P and L.
    EXPECT_EQ(root_->getChildCount(), 5u);
    EXPECT_EQ(root_->getLinksOf(lId), std::vector<LinkDescription>{pl});
    EXPECT_EQ(cablesFor(pl), 1);
    EXPECT_EQ(bodies(), 5);
    // The listener sums its producer once: one link into its input.
    EXPECT_EQ(root_->getChild(lId)->getInputChannels()[0].linkCount, 1);
    EXPECT_TRUE(parameterLinked(pId, 0, lId, 0));
    EXPECT_EQ(command->getImported()->getChildCount(), 0u);
    EXPECT_TRUE(command->getImported()->getLinks().empty());
    // Undone again, the command deletes the imported group with the modules when it goes.
    ASSERT_TRUE(commands_.Undo());
    commands_.ClearCommands();
    // The last undo put P back into the imported group, and clearing the history deleted that
    // group, so P is nowhere to be found.
    EXPECT_EQ(findGizmolById(pId), nullptr);
    EXPECT_EQ(bodies(), 3);
}

}  // namespace
}  // namespace sarnox::test
