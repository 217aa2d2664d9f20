// Cut, copy, delete and paste of patchbay selections against real groups, the system clipboard and a scene.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "factory/LayoutTestModules.h"
#include "midi/MIDICCToParams.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/ClipboardData.h"
#include "patchbay/CutSelectionCommand.h"
#include "patchbay/PasteSelectionCommand.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayClipboardCommands.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"
#include "support/GuiTestApp.h"

// Xlib last: its macros (None, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>

namespace sarnox::test {
namespace {

using Mode = ClipboardCommandMaker::Mode;

// Puts plain text of the test's own on the system clipboard, so tests can tell whether a command
// leaves text it did not write alone; closing again lets later reads open it.
void putOnClipboard(const std::string& text) {
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
}

/// A root group with a tone A feeding filter B feeding filter C, shown in a
/// hidden patchbay whose commands go to a command processor.
class ClipboardCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::make_unique<GizmolGroup>();
        root_->setName("main");
        a_ = &place<LayoutTone>("A", 10, 20);
        b_ = &place<LayoutFilter>("B", 110, 20);
        c_ = &place<LayoutFilter>("C", 210, 40);
        ab_ = LinkDescription(a_->getId(), 0, b_->getId(), 0);
        bc_ = LinkDescription(b_->getId(), 0, c_->getId(), 0);
        // Two links on channel 0, A to B and B to C, so removing B touches both and removing C
        // touches only one.
        ASSERT_TRUE(root_->addLink(ab_));
        ASSERT_TRUE(root_->addLink(bc_));
        commands_ = std::make_unique<PatchbayCommandProcessor>();
        PatchbayShell::setDrawingWithoutShell(true);
        frame_ = new wxFrame(nullptr, wxID_ANY, "clipboard");
        patchbay_ = new Patchbay(frame_, commands_.get(), wxDefaultPosition, wxSize(400, 300));
        patchbay_->setGroup(root_.get());
        patchbay_->rebuildScene();
        // Cleared after the modules and links are added, so `isModified` in a test reports only
        // what the commands did.
        root_->setModified(false);
    }

    // Undo history goes first, then the frame, whose deferred deletion runs in `pumpEvents`; the
    // processor and group are freed only once the patchbay using them is gone.
    void TearDown() override {
        commands_->ClearCommands();
        frame_->Destroy();
        pumpEvents(20);
        commands_.reset();
        root_.reset();
        PatchbayShell::setDrawingWithoutShell(false);
    }

    template <typename Module>
    Module& place(const std::string& name, float x, float y) {
        auto module = std::make_unique<Module>();
        EXPECT_TRUE(module->init());
        module->setName(name);
        // Width and height 0: only x and y matter here, and `state` prints them truncated to int.
        module->setGeometry(Geometry(x, y, 0, 0), 0);
        return static_cast<Module&>(*root_->addChild(std::move(module)));
    }

    Scene& scene() { return *patchbay_->getScene(); }

    // Selects every body of the module; a module with no body in the scene fails the test at once.
    void select(Gizmol& module) {
        std::vector<GLObject*> bodies;
        scene().collectObjectsOf(&module, bodies);
        ASSERT_FALSE(bodies.empty());
        for (GLObject* body : bodies) body->setSelected(true);
    }
    void select(const LinkDescription& link) {
        Cable* cable = scene().findCable(link);
        ASSERT_NE(cable, nullptr);
        cable->setSelected(true);
    }

    /// Submits what the maker makes, as the main window does.
    bool submitCut(Mode mode, const char* name) {
        // The maker returns null when there is nothing to act on; that case reports false without
        // submitting anything.
        wxCommand* command = maker_.makeCutOrCopy(*patchbay_, mode, name);
        return command && commands_->Submit(command, true);
    }
    bool submitPaste() {
        wxCommand* command = maker_.makePaste(*patchbay_);
        return command && commands_->Submit(command, true);
    }

    // Counts bodies when `kind` is "body" and cables for any other text.
    int count(const char* kind) {
        int found = 0;
        for (GLObject* child : scene().children())
            found += std::string(kind) == "body" ? dynamic_cast<Body*>(child) != nullptr
                                                 : dynamic_cast<Cable*>(child) != nullptr;
        return found;
    }

    /// What the layout holds: child ids with names and places, and links.
    std::string state() const {
        std::string text;
        for (const std::string& id : root_->getChildIds()) {
            Gizmol* module = root_->getChild(id);
            const Geometry place = module->getGeometry(0);
            text += id + " " + module->getName() + " " + std::to_string(static_cast<int>(place.x)) + "," +
                    std::to_string(static_cast<int>(place.y)) + "\n";
        }
        std::vector<std::string> links;
        for (const LinkDescription& link : root_->getLinks())
            links.push_back(link.producerId + ":" + std::to_string(link.producerChannel) + ">" + link.listenerId + ":" +
                            std::to_string(link.listenerChannel));
        // Links are sorted because Undo may add them back in another order, while child ids keep
        // the group's own order, so equal text also means restored modules sit where they were in
        // that order, with their old ids.
        std::sort(links.begin(), links.end());
        for (const std::string& link : links) text += link + "\n";
        return text;
    }

    // One entry per selected body, so a module with two selected bodies would appear twice.
    std::vector<Gizmol*> selectedModules() {
        std::vector<GLObject*> selected;
        scene().collectSelected(selected);
        std::vector<Gizmol*> modules;
        for (GLObject* object : selected)
            if (auto* body = dynamic_cast<Body*>(object)) modules.push_back(body->getGizmol());
        return modules;
    }

    LayoutEnvironment environment_;
    std::unique_ptr<GizmolGroup> root_;
    std::unique_ptr<PatchbayCommandProcessor> commands_;
    PatchbayClipboardCommands maker_;
    wxFrame* frame_ = nullptr;
    Patchbay* patchbay_ = nullptr;
    LayoutTone* a_ = nullptr;
    LayoutFilter* b_ = nullptr;
    LayoutFilter* c_ = nullptr;
    LinkDescription ab_;
    LinkDescription bc_;
};

TEST_F(ClipboardCommandsTest, CutUndoRedoTakesOutAndRestoresModulesLinksAndCablesExactly) {
    const std::string before = state();
    const std::string bId = b_->getId();
    select(*b_);
    ASSERT_TRUE(submitCut(Mode::Cut, "Cut Selection"));
    EXPECT_EQ(root_->getChild(bId), nullptr);
    EXPECT_TRUE(root_->getLinks().empty());
    EXPECT_EQ(count("body"), 2);
    EXPECT_EQ(count("cable"), 0);
    EXPECT_TRUE(root_->isModified());
    EXPECT_EQ(commands_->GetCurrentCommand()->GetName(), "Cut Selection");
    // The clipboard holds the module and both links that touched it.
    const std::string text = PasteSelectionCommand::clipboardText();
    // The selection text must name B as a Gizmol and as both a listener and a producer, that is,
    // carry the links A to B and B to C.
    EXPECT_NE(text.find("<Gizmol id=\"" + bId + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("listenerId=\"" + bId + "\""), std::string::npos);
    EXPECT_NE(text.find("producerId=\"" + bId + "\""), std::string::npos);

    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(count("body"), 3);
    EXPECT_EQ(count("cable"), 2);
    EXPECT_FALSE(root_->isModified());
    // Undoing the cut also takes its text back off the clipboard.
    EXPECT_TRUE(PasteSelectionCommand::clipboardText().empty());

    ASSERT_TRUE(commands_->Redo());
    EXPECT_EQ(root_->getChild(bId), nullptr);
    EXPECT_EQ(count("cable"), 0);
    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(state(), before);
}

TEST_F(ClipboardCommandsTest, CopyWritesOnlyTheSelectedCablesAndLeavesTheLayoutButMarksIt) {
    const std::string before = state();
    select(*a_);
    select(*b_);
    ASSERT_TRUE(submitCut(Mode::Copy, "Copy Selection"));
    std::string text = PasteSelectionCommand::clipboardText();
    // Selecting modules alone writes no link, even though A to B joins them; only selected cables
    // are written.
    EXPECT_EQ(text.find("<Link "), std::string::npos) << text;
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(root_->isModified());
    EXPECT_EQ(count("cable"), 2);

    // A and B stay selected from the first copy; of the two cables only A to B stays selected, so
    // exactly one Link element must appear.
    select(ab_);
    select(bc_);
    scene().findCable(bc_)->setSelected(false);
    ASSERT_TRUE(submitCut(Mode::Copy, "Copy Selection"));
    text = PasteSelectionCommand::clipboardText();
    const auto first = text.find("<Link ");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("<Link ", first + 1), std::string::npos) << text;
    EXPECT_EQ(state(), before);

    // One Undo per copy; after both the group is unmarked and the clipboard empty.
    ASSERT_TRUE(commands_->Undo());
    ASSERT_TRUE(commands_->Undo());
    EXPECT_FALSE(root_->isModified());
    EXPECT_TRUE(PasteSelectionCommand::clipboardText().empty());
}

TEST_F(ClipboardCommandsTest, DeleteLeavesTheClipboardAloneAndUndoBringsBackLinksToUnselectedModules) {
    putOnClipboard("kept");
    const std::string before = state();
    select(*c_);
    ASSERT_TRUE(submitCut(Mode::Delete, "Delete Selection"));
    EXPECT_EQ(root_->getChildCount(), 2u);
    // Only A to B is left: B to C went with C although B was not selected.
    EXPECT_EQ(root_->getLinks(), std::vector<LinkDescription>{ab_});
    EXPECT_EQ(count("cable"), 1);
    // Delete writes nothing, so the text put there earlier survives both the command and its Undo.
    EXPECT_EQ(PasteSelectionCommand::clipboardText(), "kept");
    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(count("cable"), 2);
    EXPECT_EQ(PasteSelectionCommand::clipboardText(), "kept");
}

/// Whether the parameter `sourceId` of `source` drives `targetId` of `target`
/// (looked up by id: the modules may have been made anew).
bool parameterLinked(const std::string& source, int sourceId, const std::string& target, int targetId) {
    // Looked up by id because Undo may bring modules back as new objects, so a pointer such as b_
    // may no longer point at the live module.
    Gizmol* from = findGizmolById(source);
    Gizmol* to = findGizmolById(target);
    if (!from || !to) return false;
    std::vector<ParameterLink> links;
    from->getLinks(links);
    // Found only if this exact source and target parameter pair appears among the source module's
    // links.
    const ParameterLink wanted{from->getParameter(sourceId), to->getParameter(targetId)};
    return std::find(links.begin(), links.end(), wanted) != links.end();
}

TEST_F(ClipboardCommandsTest, CutAndDeleteUndoBringBackParameterLinksToModulesOutsideTheSelection) {
    auto controllers = std::make_unique<MIDICCToParams>();
    ASSERT_TRUE(controllers->init());
    Gizmol& cc = *root_->addChild(std::move(controllers));
    // The scene is rebuilt so the controller module has a body, and every child is registered as a
    // parameter source before any link is made.
    patchbay_->rebuildScene();
    ParameterPool& pool = ParameterPool::instance();
    for (const std::string& id : root_->getChildIds()) pool.addSource(*root_->getChild(id));
    const std::string aId = a_->getId(), bId = b_->getId(), cId = c_->getId(), ccId = cc.getId();
    // Into B from outside, out of B to outside, and a learned controller (CC 7) into B.
    ASSERT_TRUE(pool.link(a_->getParameter(0), b_->getParameter(0)));
    ASSERT_TRUE(pool.link(b_->getParameter(1), c_->getParameter(0)));
    ASSERT_TRUE(pool.link(cc.getParameter(7), b_->getParameter(1)));
    auto allLinked = [&] {
        return parameterLinked(aId, 0, bId, 0) && parameterLinked(bId, 1, cId, 0) &&
               parameterLinked(ccId, 7, bId, 1);
    };
    ASSERT_TRUE(allLinked());
    // Kept to check that each Undo restores exactly this many pool links, no more.
    const std::size_t poolLinks = pool.getLinks().size();

    for (const Mode mode : {Mode::Cut, Mode::Delete}) {
        SCOPED_TRACE(mode == Mode::Cut ? "cut" : "delete");
        // B is looked up afresh each round because the previous round's Undo may have made it
        // anew.
        select(*root_->getChild(bId));
        ASSERT_TRUE(submitCut(mode, mode == Mode::Cut ? "Cut Selection" : "Delete Selection"));
        EXPECT_EQ(findGizmolById(bId), nullptr);
        EXPECT_FALSE(parameterLinked(aId, 0, bId, 0));
        ASSERT_TRUE(commands_->Undo());
        EXPECT_TRUE(allLinked());
        EXPECT_EQ(pool.getLinks().size(), poolLinks);
        // Redo then Undo again must give the same links and count as the first Undo.
        ASSERT_TRUE(commands_->Redo());
        ASSERT_TRUE(commands_->Undo());
        EXPECT_TRUE(allLinked());
        EXPECT_EQ(pool.getLinks().size(), poolLinks);
        // Clears the selection so the next round selects only the restored B.
        scene().deselectAll();
    }
    // No box: nothing was linked twice.
    EXPECT_TRUE(environment_.notifier.messages.empty());
}

TEST_F(ClipboardCommandsTest, UndoingACutLeavesACopyMadeElsewhereSince) {
    const std::string aId = a_->getId();
    select(*a_);
    ASSERT_TRUE(submitCut(Mode::Cut, "Cut Selection"));
    putOnClipboard("copied elsewhere");
    // The clipboard changed hands after the cut; Undo of the cut leaves that foreign text, while
    // the Undo of a copy still clears the command's own text.
    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(PasteSelectionCommand::clipboardText(), "copied elsewhere");
    EXPECT_NE(root_->getChild(aId), nullptr);

    // Still ours: the Undo of a copy takes it off.
    select(*b_);
    ASSERT_TRUE(submitCut(Mode::Copy, "Copy Selection"));
    ASSERT_FALSE(PasteSelectionCommand::clipboardText().empty());
    ASSERT_TRUE(commands_->Undo());
    EXPECT_TRUE(PasteSelectionCommand::clipboardText().empty());
}

TEST_F(ClipboardCommandsTest, NothingSelectedMakesNoCommand) {
    // With nothing selected the maker returns null instead of an empty command.
    EXPECT_EQ(maker_.makeCutOrCopy(*patchbay_, Mode::Cut, "Cut Selection"), nullptr);
}

TEST_F(ClipboardCommandsTest, CopiesPastedTwiceMoveByThePasteCountAndAreSelectedAlone) {
    select(*a_);
    ASSERT_TRUE(submitCut(Mode::Copy, "Copy Selection"));
    // The test sets the paste count itself; each paste moves its copy by 10 times the count in x
    // and y, so count 1 puts A's copy from (10, 20) at (20, 30) and count 2 at (30, 40).
    patchbay_->setPasteCount(1);

    ASSERT_TRUE(submitPaste());
    patchbay_->setPasteCount(2);
    auto* first = dynamic_cast<PasteSelectionCommand*>(commands_->GetCurrentCommand());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->addedIds().size(), 1u);
    Gizmol* copy1 = root_->getChild(first->addedIds()[0]);
    // The copy's name carries the count in parentheses, and only the new copy is left selected.
    EXPECT_EQ(copy1->getName(), "A (1)");
    EXPECT_FLOAT_EQ(copy1->getGeometry(0).x, 20);
    EXPECT_FLOAT_EQ(copy1->getGeometry(0).y, 30);
    EXPECT_EQ(selectedModules(), std::vector<Gizmol*>{copy1});

    ASSERT_TRUE(submitPaste());
    patchbay_->setPasteCount(3);
    auto* second = dynamic_cast<PasteSelectionCommand*>(commands_->GetCurrentCommand());
    ASSERT_EQ(second->addedIds().size(), 1u);
    Gizmol* copy2 = root_->getChild(second->addedIds()[0]);
    EXPECT_EQ(copy2->getName(), "A (2)");
    EXPECT_FLOAT_EQ(copy2->getGeometry(0).x, 30);
    EXPECT_FLOAT_EQ(copy2->getGeometry(0).y, 40);
    EXPECT_EQ(selectedModules(), std::vector<Gizmol*>{copy2});
    // Three original bodies plus one per copy.
    EXPECT_EQ(count("body"), 5);

    // Undo takes the second copy out; the next paste still lands a step further.
    const std::string secondId = copy2->getId();
    // Undo does not lower the count, which is now 3, so the third paste lands at 10 + 30 = 40.
    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(root_->getChild(secondId), nullptr);
    EXPECT_EQ(count("body"), 4);
    ASSERT_TRUE(submitPaste());
    auto* third = dynamic_cast<PasteSelectionCommand*>(commands_->GetCurrentCommand());
    ASSERT_EQ(third->addedIds().size(), 1u);
    EXPECT_FLOAT_EQ(root_->getChild(third->addedIds()[0])->getGeometry(0).x, 40);
}

TEST_F(ClipboardCommandsTest, CutThenPasteRestoresInPlaceThenCopiesWithTheirLink) {
    const std::string before = state();
    const std::string aId = a_->getId();
    select(*a_);
    select(*b_);
    ASSERT_TRUE(submitCut(Mode::Cut, "Cut Selection"));
    // At count 0 the first paste after a cut puts A and B back at their old places with their old
    // ids, so `state` equals `before`, and both cables return because C is still there.
    patchbay_->setPasteCount(0);
    EXPECT_EQ(root_->getChildCount(), 1u);

    ASSERT_TRUE(submitPaste());
    patchbay_->setPasteCount(1);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(count("cable"), 2);

    // At count 1 the second paste makes copies with new ids; the order of `addedIds` is not relied
    // on, so the pair is swapped to put A's copy first.
    ASSERT_TRUE(submitPaste());
    auto* again = dynamic_cast<PasteSelectionCommand*>(commands_->GetCurrentCommand());
    ASSERT_EQ(again->addedIds().size(), 2u);
    Gizmol* copyA = root_->getChild(again->addedIds()[0]);
    Gizmol* copyB = root_->getChild(again->addedIds()[1]);
    if (copyA->getName() != "A (1)") std::swap(copyA, copyB);
    EXPECT_EQ(copyA->getName(), "A (1)");
    EXPECT_EQ(copyB->getName(), "B (1)");
    EXPECT_FLOAT_EQ(copyA->getGeometry(0).x, 20);
    EXPECT_TRUE(root_->hasLink(LinkDescription(copyA->getId(), 0, copyB->getId(), 0)));
    // Every link, old or new, has exactly one cable.
    EXPECT_EQ(count("cable"), static_cast<int>(root_->getLinks().size()));
    EXPECT_NE(root_->getChild(aId), nullptr);

    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(count("cable"), 2);
}

TEST_F(ClipboardCommandsTest, TextThatIsNotASelectionShowsTheErrorAndChangesNothing) {
    const std::string before = state();
    // An unfinished element, text that is not XML and XML with another root element: each must
    // fail to parse.
    for (const std::string text : {"<GizmolSelection><Gizmol", "not xml at all", "<Other/>"}) {
        environment_.notifier.messages.clear();
        EXPECT_FALSE(commands_->Submit(new PasteSelectionCommand(*root_, patchbay_, text), true)) << text;
        ASSERT_EQ(environment_.notifier.messages.size(), 1u) << text;
        EXPECT_EQ(environment_.notifier.messages[0].title, "Error");
        // rfind from position 0 checks that the message starts with this text.
        EXPECT_EQ(environment_.notifier.messages[0].text.rfind("Unable to parse clipboard selection \n", 0), 0u);
    }
    EXPECT_EQ(state(), before);
    // A refused paste neither marks the group nor enters the undo history.
    EXPECT_FALSE(root_->isModified());
    EXPECT_FALSE(commands_->CanUndo());
    EXPECT_EQ(count("body"), 3);

    // Empty text: refused quietly.
    environment_.notifier.messages.clear();
    EXPECT_FALSE(commands_->Submit(new PasteSelectionCommand(*root_, patchbay_, ""), true));
    EXPECT_TRUE(environment_.notifier.messages.empty());
}

TEST_F(ClipboardCommandsTest, CommandsOfAGroupThatIsGoneAnswerFalse) {
    select(*a_);
    std::unique_ptr<wxCommand> cut(maker_.makeCutOrCopy(*patchbay_, Mode::Delete, "Delete Selection"));
    PasteSelectionCommand paste(*root_, patchbay_, "<GizmolSelection/>");
    // Both commands are made while the group exists; the patchbay is detached before the group is
    // freed, so afterwards the commands find no group and Do and Undo answer false.
    patchbay_->setGroup(nullptr);
    root_.reset();
    EXPECT_FALSE(cut->Do());
    EXPECT_FALSE(cut->Undo());
    EXPECT_FALSE(paste.Do());
    EXPECT_FALSE(paste.Undo());
}

TEST_F(ClipboardCommandsTest, ACopyAnotherProgramTookTheClipboardFromIsFreedAtShutDown) {
    select(*a_);
    ASSERT_TRUE(submitCut(Mode::Copy, "Copy Selection"));
    // After the copy, wx holds a data object for the CLIPBOARD selection, seen through its GTK
    // accessors.
    ASSERT_NE(wxTheClipboard->GTKGetDataObject(wxTheClipboard->GTKGetClipboardAtom()), nullptr);

    // Another program takes the clipboard; its notice is not handled before the end.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    // A second X connection makes a 1x1 window and claims CLIPBOARD; XSync makes the server record
    // the new owner, but no events are pumped, so wx never handles the loss.
    const Window owner = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(other, XInternAtom(other, "CLIPBOARD", False), owner, CurrentTime);
    XSync(other, False);

    // `releaseClipboardData` must free the data object wx still holds in that state.
    releaseClipboardData();
    EXPECT_EQ(wxTheClipboard->GTKGetDataObject(wxTheClipboard->GTKGetClipboardAtom()), nullptr);
    // The other connection's window and display are closed only after the check, so ownership
    // stays with it throughout.
    XDestroyWindow(other, owner);
    XCloseDisplay(other);
}

}  // namespace
}  // namespace sarnox::test
