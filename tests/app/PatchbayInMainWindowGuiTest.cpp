// The patchbay inside the main window: the title's asterisk after link commands, the Delete key, the Edit menu's
// enabling and one real mouse drag through the window system.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "patchbay/ClipboardCommandMaker.h"
#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "engine/GizmolGroup.h"
#include "engine/MessageServer.h"
#include "engine/OperationGizmolsLink.h"
#include "patchbay/Body.h"
#include "patchbay/Connector.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "patchbay/Scene.h"
#include "support/ProbeGizmol.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

/// Notes what the main window and the patchbay ask of the clipboard commands; makes none.
class NotingClipboard : public ClipboardCommandMaker {
public:
    // Records the mode and the name as UTF-8 and returns null, so the window has no command to
    // submit. The tests check only what was asked, never any effect on the layout.
    wxCommand* makeCutOrCopy(PatchbayView&, Mode mode, const wxString& name) override {
        asked.emplace_back(mode, name.utf8_string());
        return nullptr;
    }
    // Paste is never asked for in these tests; returning null keeps the history unchanged if it
    // were.
    wxCommand* makePaste(PatchbayView&) override { return nullptr; }
    // One pair per makeCutOrCopy call, in call order; the tests expect exactly one, which shows
    // the key or the menu entry asked once and not twice.
    std::vector<std::pair<Mode, std::string>> asked;
};

class PatchbayInMainWindowTest : public ShellFixture {
protected:
    // Registers the window with the application before initialize(), so lookups through guiApp()
    // find it while the window builds its parts.
    void SetUp() override {
        ShellFixture::SetUp();
        window_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol", wxPoint(0, 0), wxDefaultSize,
                                       GizmolApp::mainWindowStyle());
        guiApp().setMainWindow(window_);
        window_->initialize();
        window_->updateTitle();
        window_->Show();
        patchbay_ = dynamic_cast<Patchbay*>(window_->getPatchbay());
        ASSERT_NE(patchbay_, nullptr);
        // The patchbay's GL setup stays pending until its canvas has been painted; each round asks
        // for a repaint and pumps events for 20 ms, for at most 100 rounds, and the assertion
        // after the loop stops the test if setup never finished.
        for (int i = 0; i < 100 && patchbay_->isGlSetUpPending(); ++i) {
            patchbay_->Refresh();
            pumpEvents(20);
        }
        ASSERT_FALSE(patchbay_->isGlSetUpPending());
    }

    // The NotingClipboard objects live on each test's stack and are already destroyed here, so the
    // window's pointer to them is cleared before anything else can reach it.
    void TearDown() override {
        if (window_) window_->setClipboardCommands(nullptr);
        closeMainWindow(window_);
        guiApp().setMainWindow(nullptr);
        ShellFixture::TearDown();
    }

    GizmolGroup& root() { return *window_->getDocument()->getRootGroup(); }
    Scene& scene() { return *patchbay_->getScene(); }
    std::string title() const { return window_->GetTitle().utf8_string(); }

    // Initializes, names and places the probe in view 0, then hands ownership to the root group;
    // the returned reference points at the group's child. The scene is not rebuilt, so callers
    // call rebuildScene() before looking for bodies.
    ProbeGizmol& module(const ChannelCounts& counts, const std::string& name, float x, float y) {
        auto made = std::make_unique<ProbeGizmol>(counts);
        EXPECT_TRUE(made->init());
        made->setName(name);
        made->setGeometry(Geometry(x, y, 0, 0), 0);
        return static_cast<ProbeGizmol&>(*root().addChild(std::move(made)));
    }

    /// The screen point in the middle of a connector.
    wxPoint onScreen(Connector* c) {
        // Takes the connector's centre in scene coordinates, maps it to client pixels, rounds it,
        // then converts it to screen coordinates, which is what wxUIActionSimulator moves the
        // mouse to.
        double px, py;
        scene().sceneToWindow(c->getPosition().x + c->getWidth() / 2, c->getPosition().y + c->getHeight() / 2, px,
                              py);
        return patchbay_->ClientToScreen(wxPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))));
    }

    // Reads the menu bar's enabled state as last set and triggers no update itself, so a test can
    // tell an update from a click apart from one from opening a menu.
    bool menuEnabled(int id) { return window_->GetMenuBar()->IsEnabled(id); }

    GizmolMainWindow* window_ = nullptr;
    Patchbay* patchbay_ = nullptr;
};

TEST_F(PatchbayInMainWindowTest, TitleAsteriskFollowsLinkDoUndoAndRedo) {
    ProbeGizmol& a = module(sampleCounts(0, 1), "a", -100, 50);
    ProbeGizmol& b = module(sampleCounts(1, 0), "b", 100, -50);
    patchbay_->rebuildScene();
    // Clears the modified flag and refreshes the title so it ends in ']'; a modified layout turns
    // the last character into '*', which is what the steps below compare.
    root().setModified(false);
    window_->updateTitle();
    ASSERT_EQ(title().back(), ']');

    auto* submitter = dynamic_cast<LinkCommandSubmitter*>(window_->getCommandProcessor());
    ASSERT_NE(submitter, nullptr);
    // The link operation is given the window's command processor as its submitter, so the link
    // becomes an undo step; the checks right after post() expect it applied already.
    ASSERT_TRUE(MessageServer::instance().post(
        std::make_unique<OperationGizmolsLink>(root(), LinkDescription(a.getId(), 0, b.getId(), 0), *submitter)));
    EXPECT_EQ(title().back(), '*');
    // BeforeFirst('\t') drops the accelerator text after the TAB and leaves only the label.
    EXPECT_EQ(window_->getCommandProcessor()->GetUndoMenuLabel().BeforeFirst('\t'), "&Undo Link gizmols");

    // The handlers take an event argument but do not need its contents, so a default one is
    // passed.
    wxCommandEvent none;
    window_->onUndo(none);
    EXPECT_EQ(title().back(), ']');
    window_->onRedo(none);
    EXPECT_EQ(title().back(), '*');
}

TEST_F(PatchbayInMainWindowTest, DeleteKeyAsksForADeleteSelectionCommandAndEndsTheGesture) {
    NotingClipboard clipboard;
    window_->setClipboardCommands(&clipboard);
    ProbeGizmol& a = module(sampleCounts(1, 1), "a", -100, 50);
    patchbay_->rebuildScene();
    std::vector<GLObject*> bodies;
    scene().collectObjectsOf(&a, bodies);
    ASSERT_EQ(bodies.size(), 1u);
    bodies[0]->setSelected(true);
    bodies[0]->setHighlighted(true);
    scene().setHighlightedObject(bodies[0]);
    // A selected, highlighted body in Pressed mode stands for a gesture still under way; Delete
    // has to leave the scene Idle with no highlight, as checked below.
    scene().setMode(SceneMode::Pressed);

    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    // Calling the handler directly makes the key press independent of which window has the focus.
    patchbay_->onKeyDown(key);
    ASSERT_EQ(clipboard.asked.size(), 1u);
    EXPECT_EQ(clipboard.asked[0].first, ClipboardCommandMaker::Mode::Delete);
    EXPECT_EQ(clipboard.asked[0].second, "Delete Selection");
    EXPECT_EQ(scene().getMode(), SceneMode::Idle);
    EXPECT_EQ(scene().getHighlighted(), nullptr);
    EXPECT_FALSE(bodies[0]->isHighlighted());
}

TEST_F(PatchbayInMainWindowTest, TheContextMenusClipboardEntriesReachTheMainWindow) {
    NotingClipboard clipboard;
    window_->setClipboardCommands(&clipboard);
    ProbeGizmol& a = module(sampleCounts(1, 1), "a", -100, 50);
    patchbay_->rebuildScene();
    std::vector<GLObject*> bodies;
    scene().collectObjectsOf(&a, bodies);
    ASSERT_EQ(bodies.size(), 1u);
    bodies[0]->setSelected(true);
    // With a body selected, the point picks the object menu rather than the background menu, which
    // the next assertion requires.
    wxMenu* menu = patchbay_->prepareContextMenu(wxPoint(10, 10));
    ASSERT_EQ(menu, patchbay_->getObjectMenu());
    ASSERT_NE(menu->FindItem(wxID_CUT), nullptr);
    EXPECT_TRUE(menu->IsEnabled(wxID_CUT));
    wxCommandEvent cut(wxEVT_MENU, wxID_CUT);
    cut.SetEventObject(patchbay_);
    patchbay_->ProcessWindowEvent(cut);
    ASSERT_EQ(clipboard.asked.size(), 1u);
    EXPECT_EQ(clipboard.asked[0].first, ClipboardCommandMaker::Mode::Cut);
}

TEST_F(PatchbayInMainWindowTest, EditMenuFollowsTheSelectionAndTheClipboardWhenLookedAt) {
    ProbeGizmol& a = module(sampleCounts(1, 1), "a", -100, 50);
    patchbay_->rebuildScene();

    // An image but no text: Paste stays off.
    ASSERT_TRUE(wxTheClipboard->Open());
    // A bitmap alone on the clipboard; clipboardMayHaveChanged() makes the patchbay read it again,
    // finds no text, and so leaves Paste off. Cut is off because nothing is selected yet.
    wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(8, 8)));
    wxTheClipboard->Close();
    patchbay_->clipboardMayHaveChanged();
    EXPECT_FALSE(patchbay_->clipboardHasText());
    EXPECT_FALSE(menuEnabled(wxID_PASTE));
    EXPECT_FALSE(menuEnabled(wxID_CUT));

    // Text arrives: clicks do not look, opening a menu does.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("some text"));
    wxTheClipboard->Close();
    std::vector<GLObject*> bodies;
    scene().collectObjectsOf(&a, bodies);
    bodies[0]->setSelected(true);
    // Cut and Copy follow the new selection at once, but Paste stays off until the window handles
    // a menu-open event, which is the point where the clipboard is read again.
    patchbay_->updateEditMenus();
    EXPECT_TRUE(menuEnabled(wxID_CUT));
    EXPECT_TRUE(menuEnabled(wxID_COPY));
    EXPECT_FALSE(menuEnabled(wxID_PASTE));
    wxMenuEvent opened(wxEVT_MENU_OPEN, 0, window_->GetMenuBar()->GetMenu(1));
    window_->ProcessWindowEvent(opened);
    EXPECT_TRUE(menuEnabled(wxID_PASTE));

    // Empties the clipboard so the text does not carry over into later suites on the same display.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
}

TEST_F(PatchbayInMainWindowTest, ARealMouseDragLinksAnOutputToAnInput) {
    ProbeGizmol& a = module(sampleCounts(0, 1), "a", -150, 80);
    ProbeGizmol& b = module(sampleCounts(1, 0), "b", 100, -80);
    patchbay_->rebuildScene();
    // The display is shared with other suites' windows: a drag that a window coming between
    // took away is made again.
    for (int attempt = 0; attempt < 5 && !root().hasLink(LinkDescription(a.getId(), 0, b.getId(), 0)); ++attempt) {
        // Each attempt raises the window and waits longer before dragging: 200, 500, 800, 1100 and
        // then 1400 ms. The loop ends early as soon as the link exists.
        window_->Raise();
        pumpEvents(200 + 300 * attempt);
        // Connector positions are computed again on each attempt, since the window may have moved
        // or been covered in between.
        const wxPoint from = onScreen(scene().findConnector(a.getId(), Connector::Output, 0));
        const wxPoint to = onScreen(scene().findConnector(b.getId(), Connector::Input, 0));
        wxUIActionSimulator sim;
        sim.MouseMove(from);
        pumpEvents(100);
        sim.MouseDown();
        pumpEvents(100);
        // The move to the midpoint gives the patchbay a motion event between the press and the
        // release, as a real drag does.
        sim.MouseMove((from + to) / 2);
        pumpEvents(100);
        sim.MouseMove(to);
        pumpEvents(100);
        sim.MouseUp();
        pumpEvents(200);
    }
    EXPECT_TRUE(root().hasLink(LinkDescription(a.getId(), 0, b.getId(), 0)));
    // Exactly one link: a retry that runs after a successful drag would have to add no second
    // link.
    EXPECT_EQ(root().getLinks().size(), 1u);
    EXPECT_EQ(title().back(), '*');
}

}  // namespace
}  // namespace sarnox::test
