// The undoable link, unlink, add and change-group commands against real groups, with a scene never set up for OpenGL.
#include <memory>

#include "engine/MessageServer.h"
#include "engine/OperationGizmolsLink.h"
#include "engine/OperationGizmolsUnlink.h"
#include "engine/Parameter.h"
#include "patchbay/AddGizmolCommand.h"
#include "patchbay/ChangeGroupCommand.h"
#include "patchbay/LinkGizmolsCommand.h"
#include "patchbay/PatchbayWindowFixture.h"
#include "support/StandInPatchbayShell.h"

namespace sarnox::test {
namespace {

/// A probe that counts its init calls and can be told to fail them.
class CountingProbe : public ProbeGizmol {
public:
    // One sample input and one sample output. init counts every call, including failing ones. When
    // told to fail, it returns false without running the probe's own init.
    explicit CountingProbe(bool fails = false) : ProbeGizmol(sampleCounts(1, 1)), fails_(fails) {}
    bool init() override {
        ++inits;
        return !fails_ && ProbeGizmol::init();
    }
    int inits = 0;

private:
    bool fails_;
};

// a has two sample outputs and b two sample inputs, placed at (-100, 50) and (100, -50). The scene
// is rebuilt so both have bodies before any command runs.
class PatchbayCommandsTest : public PatchbayWindowFixture {
protected:
    void SetUp() override {
        PatchbayWindowFixture::SetUp();
        makePatchbay();
        a_ = &module(sampleCounts(0, 2), "a", -100, 50);
        b_ = &module(sampleCounts(2, 0), "b", 100, -50);
        patchbay_->rebuildScene();
    }

    // Link and unlink go through the message server as operations that record themselves on
    // commands_. Tests treat a false answer as a refused link or unlink.
    bool postLink(GizmolGroup& group, const LinkDescription& link) {
        return MessageServer::instance().post(std::make_unique<OperationGizmolsLink>(group, link, *commands_));
    }
    bool postUnlink(GizmolGroup& group, const LinkDescription& link) {
        return MessageServer::instance().post(std::make_unique<OperationGizmolsUnlink>(group, link, *commands_));
    }
    // An empty string when the processor has no current command.
    std::string undoName() const {
        return commands_->GetCurrentCommand() ? commands_->GetCurrentCommand()->GetName().utf8_string() : "";
    }

    ProbeGizmol* a_ = nullptr;
    ProbeGizmol* b_ = nullptr;
};

TEST_F(PatchbayCommandsTest, PostedLinkMakesOneLinkAndOneCableAndUndoRedoRestoreIt) {
    // a's output 1 into b's input 0.
    const LinkDescription link(a_->getId(), 1, b_->getId(), 0);
    ASSERT_TRUE(postLink(*root_, link));
    EXPECT_EQ(root_->getLinks(), std::vector<LinkDescription>{link});
    ASSERT_EQ(cables().size(), 1u);
    EXPECT_EQ(cables()[0]->getLink(), link);
    EXPECT_EQ(undoName(), "Link gizmols");
    EXPECT_TRUE(root_->isModified());

    root_->setModified(false);
    ASSERT_TRUE(commands_->Undo());
    EXPECT_TRUE(root_->getLinks().empty());
    EXPECT_TRUE(cables().empty());
    ASSERT_TRUE(commands_->Redo());
    EXPECT_EQ(root_->getLinks(), std::vector<LinkDescription>{link});
    EXPECT_EQ(cables().size(), 1u);
}

// outsider was never added to root, so the link is refused. No cable is drawn and nothing is kept
// for undo, yet the layout is still marked modified.
TEST_F(PatchbayCommandsTest, RefusedLinkMakesNoCableAndIsNotKeptButMarksTheLayout) {
    ProbeGizmol outsider(sampleCounts(1, 0));
    ASSERT_TRUE(outsider.init());
    root_->setModified(false);
    EXPECT_FALSE(postLink(*root_, LinkDescription(a_->getId(), 0, outsider.getId(), 0)));
    EXPECT_TRUE(cables().empty());
    EXPECT_FALSE(commands_->CanUndo());
    EXPECT_TRUE(root_->isModified());
}

TEST_F(PatchbayCommandsTest, UnlinkRemovesLinkAndCableAndUndoMakesThemAgain) {
    const LinkDescription link(a_->getId(), 0, b_->getId(), 1);
    ASSERT_TRUE(postLink(*root_, link));
    ASSERT_TRUE(postUnlink(*root_, link));
    EXPECT_EQ(undoName(), "Unlink gizmols");
    EXPECT_TRUE(root_->getLinks().empty());
    EXPECT_TRUE(cables().empty());
    ASSERT_TRUE(commands_->Undo());
    EXPECT_TRUE(root_->hasLink(link));
    ASSERT_EQ(cables().size(), 1u);
    // The cable made again by the undo is a live scene object.
    EXPECT_TRUE(cables()[0]->isAlive());

    // Unlinking what is not linked changes nothing and stays out of the history.
    commands_->ClearCommands();
    // a:1>b:1 was never linked, so the unlink is refused and the history stays empty after the
    // clear.
    EXPECT_FALSE(postUnlink(*root_, LinkDescription(a_->getId(), 1, b_->getId(), 1)));
    EXPECT_FALSE(commands_->CanUndo());
}

TEST_F(PatchbayCommandsTest, UndoGivesTheShownGroupItsModifiedFlagBack) {
    // A layout that was not modified before shows as not modified after the Undo.
    root_->setModified(false);
    ASSERT_TRUE(postLink(*root_, LinkDescription(a_->getId(), 0, b_->getId(), 0)));
    EXPECT_TRUE(root_->isModified());
    ASSERT_TRUE(commands_->Undo());
    EXPECT_FALSE(root_->isModified());
}

// init runs once in all: during the Submit, and not again on Redo. The module keeps its id, and
// its body follows its geometry. Undo takes its parameters and their links out of the pool, and
// Redo puts both back.
TEST_F(PatchbayCommandsTest, AddRunsInitOnceKeepsIdAndGeometryAndRedoRestoresParameterLinks) {
    auto made = std::make_unique<CountingProbe>();
    CountingProbe* probe = made.get();
    const std::string id = probe->getId();
    ASSERT_TRUE(commands_->Submit(new AddGizmolCommand(*root_, std::move(made), patchbay_), true));
    EXPECT_EQ(undoName(), "Add gizmol");
    EXPECT_EQ(root_->getChild(id), probe);
    // No stored geometry: it gets (-1, -1, 0, 0) and its body sits there.
    EXPECT_EQ(probe->getGeometries().size(), 1u);
    ASSERT_NE(bodyOf(*probe), nullptr);
    EXPECT_EQ(bodyOf(*probe)->getPosition(), GLVector(-1, -1, 0));
    // Parameter -2 of the probe, which the add registers with the pool.
    Parameter* mode = probe->getParameter(-2);
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(ParameterPool::instance().contains(mode));

    // A parameter link from another module into the added one.
    ASSERT_TRUE(ParameterPool::instance().link(a_->getParameter(-2), mode));
    // Moved while added; the redo below shows the body at this newer position.
    probe->setGeometry(Geometry(30, 40, 0, 0), 0);

    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(root_->getChild(id), nullptr);
    EXPECT_EQ(bodyOf(*probe), nullptr);
    EXPECT_FALSE(ParameterPool::instance().contains(mode));
    EXPECT_TRUE(ParameterPool::instance().getLinks().empty());
    EXPECT_EQ(findGizmolById(id), probe);  // held by the command

    ASSERT_TRUE(commands_->Redo());
    // Still 1 after Submit, Undo and Redo.
    EXPECT_EQ(probe->inits, 1);
    EXPECT_EQ(probe->getId(), id);
    EXPECT_EQ(bodyOf(*probe)->getPosition(), GLVector(30, 40, 0));
    EXPECT_TRUE(ParameterPool::instance().contains(mode));
    ASSERT_EQ(ParameterPool::instance().getLinks().size(), 1u);
    EXPECT_EQ(ParameterPool::instance().getLinks()[0].target, mode);

    // Undone and then forgotten, the module leaves with the command.
    ASSERT_TRUE(commands_->Undo());
    commands_->ClearCommands();
    EXPECT_EQ(findGizmolById(id), nullptr);
}

// Adding a group registers the group's own parameter and its child's parameter with the pool. Undo
// takes both out, and Redo puts them back.
TEST_F(PatchbayCommandsTest, AddingAGroupRegistersItAndEverythingInsideAndUndoTakesThemAllOut) {
    auto made = std::make_unique<GizmolGroup>();
    made->setName("added");
    ASSERT_TRUE(made->setChannelCounts(sampleCounts(1, 1)));
    auto inside = std::make_unique<ProbeGizmol>(sampleCounts(1, 1));
    ASSERT_TRUE(inside->init());
    Gizmol* child = made->addChild(std::move(inside));
    GizmolGroup* group = made.get();
    ASSERT_TRUE(commands_->Submit(new AddGizmolCommand(*root_, std::move(made), patchbay_), true));
    EXPECT_EQ(group->getParentGroup(), root_.get());
    EXPECT_TRUE(ParameterPool::instance().contains(group->getParameter(-2)));
    EXPECT_TRUE(ParameterPool::instance().contains(child->getParameter(-2)));
    ASSERT_TRUE(commands_->Undo());
    EXPECT_FALSE(ParameterPool::instance().contains(group->getParameter(-2)));
    EXPECT_FALSE(ParameterPool::instance().contains(child->getParameter(-2)));
    ASSERT_TRUE(commands_->Redo());
    EXPECT_TRUE(ParameterPool::instance().contains(child->getParameter(-2)));
}

// The probe's init fails, so Submit answers false. Nothing enters the history or root, the module
// is deleted with the command, and the layout stays unmodified.
TEST_F(PatchbayCommandsTest, FailedInitAddsNothingLeavesTheLayoutUnmodifiedAndTheModuleGoesWithTheCommand) {
    // As a device that refuses the program's sample rate: its box told why, nothing else changes.
    StandInPatchbayShell shell;
    root_->setModified(false);
    auto made = std::make_unique<CountingProbe>(true);
    const std::string id = made->getId();
    EXPECT_FALSE(commands_->Submit(new AddGizmolCommand(*root_, std::move(made), patchbay_), true));
    EXPECT_FALSE(commands_->CanUndo());
    EXPECT_EQ(root_->getChild(id), nullptr);
    EXPECT_EQ(findGizmolById(id), nullptr);
    EXPECT_FALSE(root_->isModified());
    EXPECT_EQ(shell.marks, 0) << "the title shows no change";
}

// The three undos reverse, in order, leaving the inner group, linking inside it and entering it,
// ending on root with its original links and children.
TEST_F(PatchbayCommandsTest, LinkInsideAGroupLeaveItAndUndoThreeTimesGivesTheLayoutBack) {
    GizmolGroup& inner = subgroup("inner", 0, 0);
    ProbeGizmol& c = module(sampleCounts(1, 1), "c", 0, 0, &inner);
    ASSERT_TRUE(root_->addLink(LinkDescription(a_->getId(), 0, inner.getId(), 0)));
    showPatchbay();  // from now on every group shown is drawn at once
    // Holds a>inner:0, the only root link, to compare after the last undo.
    const std::vector<LinkDescription> rootLinks = root_->getLinks();

    ASSERT_TRUE(commands_->Submit(new ChangeGroupCommand(*root_, inner, patchbay_), true));
    EXPECT_EQ(patchbay_->shownGroup(), &inner);
    EXPECT_EQ(undoName(), "Change active group");
    const LinkDescription link(inner.getId(), 0, c.getId(), 0);  // the group's input feeds c
    ASSERT_TRUE(postLink(inner, link));
    EXPECT_EQ(cables().size(), 1u);
    ASSERT_TRUE(commands_->Submit(new ChangeGroupCommand(inner, *root_, patchbay_), true));
    EXPECT_EQ(patchbay_->shownGroup(), root_.get());

    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(patchbay_->shownGroup(), &inner);
    // Back in inner, its link is drawn again.
    EXPECT_EQ(cables().size(), 1u);
    ASSERT_TRUE(commands_->Undo());
    EXPECT_TRUE(inner.getLinks().empty());
    EXPECT_TRUE(cables().empty());
    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(patchbay_->shownGroup(), root_.get());
    EXPECT_EQ(root_->getLinks(), rootLinks);
    // a, b and the inner group.
    EXPECT_EQ(root_->getChildCount(), 3u);
}

// inner is removed without a command. Undoing the command that left it, and the link made inside
// it, must both answer false. The patchbay stays on root, and new commands still record and undo.
TEST_F(PatchbayCommandsTest, CommandsOfAGroupThatIsGoneAnswerFalseAndTheHistoryGoesOn) {
    GizmolGroup& inner = subgroup("inner", 0, 0);
    ProbeGizmol& c = module(sampleCounts(1, 1), "c", 0, 0, &inner);
    ASSERT_TRUE(commands_->Submit(new ChangeGroupCommand(*root_, inner, patchbay_), true));
    ASSERT_TRUE(postLink(inner, LinkDescription(inner.getId(), 0, c.getId(), 0)));
    ASSERT_TRUE(commands_->Submit(new ChangeGroupCommand(inner, *root_, patchbay_), true));

    // The group goes by other means than a command.
    const std::string innerId = inner.getId();
    // removeChild hands back ownership and reset destroys the group at once.
    root_->removeChild(innerId).reset();
    ASSERT_EQ(findGizmolById(innerId), nullptr);

    EXPECT_FALSE(commands_->Undo());  // cannot show a group that is gone
    EXPECT_EQ(patchbay_->shownGroup(), root_.get());
    // The link command inside the group that is gone fails as well.
    EXPECT_FALSE(commands_->Undo());
    // New commands still work.
    const LinkDescription link(a_->getId(), 0, b_->getId(), 0);
    ASSERT_TRUE(postLink(*root_, link));
    ASSERT_TRUE(commands_->Undo());
    EXPECT_FALSE(root_->hasLink(link));
}

// A link posted to a group that is not shown changes that group but adds nothing to the scene. The
// cable appears only once the group is shown and the scene is rebuilt.
TEST_F(PatchbayCommandsTest, CommandsOfAGroupNotShownChangeTheGroupButNotTheScene) {
    GizmolGroup& inner = subgroup("inner", 0, 0);
    ProbeGizmol& c = module(sampleCounts(1, 1), "c", 0, 0, &inner);
    patchbay_->rebuildScene();
    // Number of scene objects before the link, which must not change.
    const std::size_t before = scene().children().size();
    const LinkDescription link(inner.getId(), 0, c.getId(), 0);
    ASSERT_TRUE(postLink(inner, link));
    EXPECT_TRUE(inner.hasLink(link));
    EXPECT_EQ(scene().children().size(), before);
    ASSERT_TRUE(commands_->Submit(new ChangeGroupCommand(*root_, inner, patchbay_), true));
    patchbay_->rebuildScene();
    EXPECT_EQ(cables().size(), 1u);
}

}  // namespace
}  // namespace sarnox::test
