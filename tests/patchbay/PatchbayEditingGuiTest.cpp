// The patchbay's mouse, wheel and key editing, driven with made events on a 600×500 canvas set up for OpenGL.
#include <cmath>
#include <memory>

#include "engine/GizmolEditorFactory.h"
#include "patchbay/ControlPoint.h"
#include "patchbay/PatchbayWindowFixture.h"

namespace sarnox::test {
namespace {

/// An editor factory that only notes for which modules an editor was asked.
class NotingEditors : public GizmolEditorFactory {
public:
    // Records the id of each module asked for and returns no editor, so a double-click opens no
    // window and the test can check only which modules were asked.
    std::unique_ptr<GizmolGUI> createEditor(Gizmol& module) override {
        asked.push_back(module.getId());
        return nullptr;
    }
    std::vector<std::string> asked;
};

// Builds mouse, key and wheel events by hand and calls the patchbay's handlers directly.
// buttonHeld_ stands in for the real button state between press and release.
class PatchbayEditingTest : public PatchbayWindowFixture {
protected:
    void TearDown() override {
        // The test that installs a factory uses one that lives on its stack. Uninstalling it here,
        // before the base teardown, keeps later tests from reaching a factory that no longer
        // exists.
        GizmolEditorFactory::install(nullptr);
        PatchbayWindowFixture::TearDown();
    }

    /// The window pixel of a scene point.
    wxPoint window(float x, float y) {
        double px, py;
        scene().sceneToWindow(x, y, px, py);
        // lround snaps the mapped point to the nearest pixel instead of truncating it, so a point
        // that maps to 12.6 lands on pixel 13 rather than 12.
        return wxPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
    }
    /// The window pixel in the middle of a connector or a body.
    wxPoint middle(Connector* c) {
        // The width and height are halved as floats, so an odd size keeps its half unit. For
        // example, a connector at x 100 that is 15 wide has its middle at 107.5 before mapping to
        // the window.
        return window(c->getPosition().x + static_cast<float>(c->getWidth()) / 2,
                      c->getPosition().y + static_cast<float>(c->getHeight()) / 2);
    }
    wxPoint middle(Body* b) {
        return window(b->getPosition().x + static_cast<float>(b->getWidth()) / 2,
                      b->getPosition().y + static_cast<float>(b->getHeight()) / 2);
    }

    // The event carries the click point, the Ctrl state and the patchbay as its source.
    wxMouseEvent mouse(wxEventType type, wxPoint at, bool ctrl = false) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_controlDown = ctrl;
        // Left downs and double-clicks report the button as down. Motion reports it only while
        // buttonHeld_ is set, so a move between press and release is a drag and any other move is
        // a hover.
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK ||
                           (type == wxEVT_MOTION && buttonHeld_);
        event.SetEventObject(patchbay_);
        return event;
    }
    void press(wxPoint at, bool ctrl = false) {
        wxMouseEvent e = mouse(wxEVT_LEFT_DOWN, at, ctrl);
        patchbay_->onLeftDown(e);
        // The flag is set after the down handler runs, so only the motion events that follow see
        // the button held.
        buttonHeld_ = true;
    }
    void moveTo(wxPoint at, bool ctrl = false) {
        wxMouseEvent e = mouse(wxEVT_MOTION, at, ctrl);
        patchbay_->onMotion(e);
    }
    void release(wxPoint at, bool ctrl = false) {
        // The flag is cleared first, so the button counts as up from this event on. The up event
        // itself never reports the left button, because of its type.
        buttonHeld_ = false;
        wxMouseEvent e = mouse(wxEVT_LEFT_UP, at, ctrl);
        patchbay_->onLeftUp(e);
    }
    /// Press, move half-way and to the end, release.
    void drag(wxPoint from, wxPoint to, bool ctrlAtDrop = false) {
        // Press and the two moves never carry Ctrl; only the drop may. A Ctrl press would pan the
        // view instead of starting a drag.
        press(from);
        // The half-way move makes sure the patchbay sees motion before the target. Integer halves
        // truncate: a drag from (100, 100) to (201, 151) passes through (150, 125).
        moveTo(wxPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        moveTo(to);
        release(to, ctrlAtDrop);
    }
    // There is no motion between press and release, so a click never starts a drag.
    void click(wxPoint at, bool ctrl = false) {
        press(at, ctrl);
        release(at, ctrl);
    }
    // Sends only a key-down event, with the given key code and the Ctrl state.
    void key(int code, bool ctrl = false) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_controlDown = ctrl;
        event.SetEventObject(patchbay_);
        patchbay_->onKeyDown(event);
    }
    // The default delta of 120 makes a rotation of 120 one whole notch. Passing a delta of 0
    // exercises the case where no notch size is known.
    void wheel(int rotation, int delta = 120) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = delta;
        patchbay_->onMouseWheel(event);
    }

    bool buttonHeld_ = false;
};

TEST_F(PatchbayEditingTest, DragFromAnOutputToACompatibleInputMakesOneUndoableLink) {
    // The first count is the number of inputs and the second the number of outputs: a has two
    // outputs and b has two inputs.
    ProbeGizmol& a = module(sampleCounts(0, 2), "a", -200, 100);
    ProbeGizmol& b = module(sampleCounts(2, 0), "b", 100, -100);
    showPatchbay();

    drag(middle(pin(a, Connector::Output, 1)), middle(pin(b, Connector::Input, 0)));
    const LinkDescription link(a.getId(), 1, b.getId(), 0);
    EXPECT_EQ(root_->getLinks(), std::vector<LinkDescription>{link});
    ASSERT_EQ(cables().size(), 1u);
    EXPECT_EQ(scene().getMode(), SceneMode::Idle);
    // The link goes through the command processor, so it can be undone; undo removes both the link
    // and its cable, and redo brings both back.
    EXPECT_EQ(commands_->GetCurrentCommand()->GetName(), "Link gizmols");

    ASSERT_TRUE(commands_->Undo());
    EXPECT_TRUE(root_->getLinks().empty());
    EXPECT_TRUE(cables().empty());
    ASSERT_TRUE(commands_->Redo());
    EXPECT_EQ(root_->getLinks(), std::vector<LinkDescription>{link});
    EXPECT_EQ(cables().size(), 1u);

    // From the input to an output: the output is the producer.
    drag(middle(pin(b, Connector::Input, 1)), middle(pin(a, Connector::Output, 0)));
    // Dragging the other way round still makes a the producer, so the new link runs from a's
    // output 0 to b's input 1.
    EXPECT_TRUE(root_->hasLink(LinkDescription(a.getId(), 0, b.getId(), 1)));
    EXPECT_EQ(cables().size(), 2u);
}

TEST_F(PatchbayEditingTest, RefusedDropsMakeNoLink) {
    ProbeGizmol& a = module(ChannelCounts::inLayoutOrder(1, 1, 0, 0, 0, 0, 0, 0), "a", -200, 100);
    ProbeGizmol& b = module(ChannelCounts::inLayoutOrder(2, 0, 1, 0, 0, 0, 0, 0), "b", 100, -100);
    showPatchbay();
    // The existing link is added directly, not through a command. That is why CanUndo stays false
    // unless a drop submits something, and rebuildScene is needed to draw its cable.
    ASSERT_TRUE(root_->addLink(LinkDescription(a.getId(), 0, b.getId(), 1)));
    patchbay_->rebuildScene();

    struct Case {
        const char* what;
        Connector* from;
        Connector* to;
    } cases[] = {
        {"sample output on a MIDI input", pin(a, Connector::Output, 0), pin(b, Connector::Input, 2)},
        {"input on an input", pin(a, Connector::Input, 0), pin(b, Connector::Input, 0)},
        {"two pins of one body", pin(a, Connector::Output, 0), pin(a, Connector::Input, 0)},
        {"back on the pin it started from", pin(a, Connector::Output, 0), pin(a, Connector::Output, 0)},
        {"a link that exists", pin(a, Connector::Output, 0), pin(b, Connector::Input, 1)},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags each failure with its case. ASSERT_NE ends the test when a pin lookup
        // finds nothing, so a null pin is never dragged.
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.from, nullptr);
        ASSERT_NE(c.to, nullptr);
        drag(middle(c.from), middle(c.to));
        // Every refused drop must leave only the one link that was already there, submit no
        // command and return the scene to Idle.
        EXPECT_EQ(root_->getLinks().size(), 1u);
        EXPECT_FALSE(commands_->CanUndo());
        EXPECT_EQ(scene().getMode(), SceneMode::Idle);
    }
}

TEST_F(PatchbayEditingTest, CtrlDropLinksARunOfConsecutiveChannels) {
    ProbeGizmol& a = module(sampleCounts(0, 4), "a", -200, 100);
    ProbeGizmol& b = module(sampleCounts(4, 0), "b", 50, -100);
    showPatchbay();
    // A Ctrl drop from output 0 onto input 1 pairs channels upward: 0→1, 1→2 and 2→3. The run
    // stops at b's last input, so a's output 3, which would need an input 4, stays unlinked.
    drag(middle(pin(a, Connector::Output, 0)), middle(pin(b, Connector::Input, 1)), true);
    EXPECT_EQ(root_->getLinks(), (std::vector<LinkDescription>{LinkDescription(a.getId(), 0, b.getId(), 1),
                                                                LinkDescription(a.getId(), 1, b.getId(), 2),
                                                                LinkDescription(a.getId(), 2, b.getId(), 3)}));
    EXPECT_EQ(cables().size(), 3u);
}

TEST_F(PatchbayEditingTest, CtrlDropBetweenAGroupsOwnPinsRunsFromItsInputsToItsOutputs) {
    // The group has 3 inputs and 3 outputs. Its own pins are what the drag uses once it is the
    // shown group.
    GizmolGroup& inner = subgroup("inner", 0, 0, 3, 3);
    showPatchbay();
    patchbay_->setGroup(&inner);
    // Inside the group its inputs are output pins at the top, its outputs input pins at the bottom.
    Connector* firstInput = pin(inner, Connector::Output, 0);
    Connector* secondOutput = pin(inner, Connector::Input, 1);
    ASSERT_NE(firstInput, nullptr);
    ASSERT_NE(secondOutput, nullptr);
    drag(middle(firstInput), middle(secondOutput), true);
    // From the group's input 0 to its output 1, the run gives 0→1 and 1→2. It stops there because
    // output 2 is the last one, and both ends of each link carry the group's own id.
    EXPECT_EQ(inner.getLinks(), (std::vector<LinkDescription>{LinkDescription(inner.getId(), 0, inner.getId(), 1),
                                                               LinkDescription(inner.getId(), 1, inner.getId(), 2)}));
    EXPECT_EQ(cables().size(), 2u);
}

TEST_F(PatchbayEditingTest, ClicksCtrlClicksBandsAndKeysSelect) {
    ProbeGizmol& a = module(sampleCounts(1, 1), "a", -200, 100);
    ProbeGizmol& b = module(sampleCounts(1, 1), "b", 100, 100);
    ProbeGizmol& c = module(sampleCounts(1, 1), "c", 100, -150);
    showPatchbay();
    Body* ba = bodyOf(a);
    Body* bb = bodyOf(b);
    Body* bc = bodyOf(c);

    click(middle(ba));
    EXPECT_TRUE(ba->isSelected());
    EXPECT_EQ(scene().countSelectedBodies(), 1);
    click(middle(bb), true);  // Ctrl-click adds
    EXPECT_TRUE(ba->isSelected());
    EXPECT_TRUE(bb->isSelected());
    click(middle(ba), true);  // and takes away
    EXPECT_FALSE(ba->isSelected());
    EXPECT_TRUE(bb->isSelected());
    click(middle(bc));  // a plain click on an unselected body: it alone
    EXPECT_EQ(scene().countSelectedBodies(), 1);
    EXPECT_TRUE(bc->isSelected());
    click(window(0, -220));  // empty space
    EXPECT_EQ(scene().countSelected(), 0);

    // A band drawn with the view panned selects what is drawn inside it.
    key(WXK_LEFT);
    key(WXK_LEFT);
    // Two Left presses pan by 10 in all, so each arrow key moves the view by 5 units.
    EXPECT_EQ(scene().getPan(), GLVector(10, 0, 0));
    // The band is given in scene points through window(), so the pan is already taken into
    // account. It spans x 60 to 250 and y 160 to -200, which covers b at (100, 100) and c at (100,
    // -150) but not a at x -200.
    drag(window(60, 160), window(250, -200));
    EXPECT_FALSE(ba->isSelected());
    EXPECT_TRUE(bb->isSelected());
    EXPECT_TRUE(bc->isSelected());
    EXPECT_EQ(scene().getMode(), SceneMode::Pressed);

    // From rest, a Ctrl band over empty space keeps the selection and the
    // mode at rest; the next click selects.
    click(window(0, -220));
    EXPECT_EQ(scene().getMode(), SceneMode::Idle);
    // A plain 'A' selects nothing; only Ctrl+A selects all three bodies.
    key('A');
    EXPECT_EQ(scene().countSelected(), 0);
    key('a', true);
    EXPECT_EQ(scene().countSelectedBodies(), 3);
    // A Ctrl press on empty space that moves and is released with Ctrl must neither clear the
    // selection nor leave the scene out of Idle.
    press(window(-250, -200), true);
    moveTo(window(-240, -190));
    release(window(-230, -180), true);
    EXPECT_EQ(scene().countSelectedBodies(), 3);
    EXPECT_EQ(scene().getMode(), SceneMode::Idle);
    key(WXK_ESCAPE);
    EXPECT_EQ(scene().countSelected(), 0);
    click(middle(ba));
    EXPECT_TRUE(ba->isSelected());
    EXPECT_EQ(scene().countSelectedBodies(), 1);
}

TEST_F(PatchbayEditingTest, DraggingASelectionMovesItsBodiesAndMarksTheLayout) {
    ProbeGizmol& a = module(sampleCounts(1, 1), "a", -200, 100);
    ProbeGizmol& b = module(sampleCounts(1, 1), "b", 100, 100);
    showPatchbay();
    click(middle(bodyOf(a)));
    click(middle(bodyOf(b)), true);
    // The modified flag is cleared first, so the final check can only pass if the drag sets it.
    root_->setModified(false);
    // Pressing on a body of the selection keeps the selection, so both move.
    const wxPoint from = middle(bodyOf(b));
    // The drag moves 30 pixels right and 20 down. Scene y points up, so a goes from (-200, 100) to
    // (-170, 80). Both the body and the module's stored geometry take the new position.
    drag(from, wxPoint(from.x + 30, from.y + 20));
    EXPECT_EQ(bodyOf(a)->getPosition(), GLVector(-170, 80, 0));
    EXPECT_EQ(a.getGeometry(0).x, -170);
    EXPECT_EQ(b.getGeometry(0).y, 80);
    EXPECT_TRUE(root_->isModified());
}

TEST_F(PatchbayEditingTest, CtrlDragPansAndKeysPanAndZoom) {
    module(sampleCounts(1, 1), "a", 0, 0);
    showPatchbay();
    press(window(0, -200), true);
    moveTo(wxPoint(310, 440), true);
    release(wxPoint(310, 440), true);
    // A Ctrl press at scene (0, -200) followed by a move to pixel (310, 440) gives a pan of (10,
    // 10).
    EXPECT_EQ(scene().getPan(), GLVector(10, 10, 0));  // the view follows the mouse, y up

    key(WXK_HOME);
    EXPECT_EQ(scene().getPan(), GLVector(0, 0, 0));
    EXPECT_FLOAT_EQ(root_->getZoom(), 1.0f);
    key(WXK_RIGHT);
    key(WXK_UP);
    // After Home resets the pan, Right and Up each shift the view by 5 units in the negative
    // direction of their axis.
    EXPECT_EQ(scene().getPan(), GLVector(-5, -5, 0));
    key(WXK_DOWN);
    key(WXK_LEFT, true);  // Ctrl+Left does nothing
    EXPECT_EQ(scene().getPan(), GLVector(-5, 0, 0));
    key(WXK_UP, true);
    // Each Ctrl+Up step raises the zoom from 1.0 by 0.1.
    EXPECT_NEAR(root_->getZoom(), 1.1f, 1e-6);
    for (int i = 0; i < 12; ++i) key(WXK_DOWN, true);
    // Twelve Ctrl+Down steps from 1.1 are more than enough to reach the floor, and the zoom stops
    // at 0.25.
    EXPECT_FLOAT_EQ(root_->getZoom(), 0.25f);
    root_->setZoom(0.1f);  // a zoom below the floor from elsewhere
    key(WXK_ESCAPE);
    // The floor also applies to a zoom set from elsewhere: Escape brings 0.1 back up to 0.25.
    EXPECT_FLOAT_EQ(root_->getZoom(), 0.25f);
    key(WXK_HOME);
    EXPECT_FLOAT_EQ(root_->getZoom(), 1.0f);

    // The key goes on to other handlers.
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = WXK_LEFT;
    patchbay_->onKeyDown(event);
    // The handler calls Skip on the event, so an arrow key still reaches handlers further up after
    // the patchbay has used it.
    EXPECT_TRUE(event.GetSkipped());
}

TEST_F(PatchbayEditingTest, OnlyEveryThirdWheelEventZoomsByWholeNotches) {
    module(sampleCounts(1, 1), "a", 0, 0);
    showPatchbay();
    wheel(120);
    wheel(120);
    EXPECT_FLOAT_EQ(root_->getZoom(), 1.0f);
    wheel(240);  // only the third event's own rotation counts
    // The first two events only count. The third zooms by its own rotation divided by its delta,
    // 240 / 120 = 2 notches, taking the zoom from 1.0 to 1.2, and the counter then goes back to 0.
    EXPECT_NEAR(root_->getZoom(), 1.2f, 1e-6);
    EXPECT_EQ(patchbay_->wheelCount(), 0);
    for (int i = 0; i < 3; ++i) wheel(-120);
    // Three events of -120 make one notch down, from 1.2 to 1.1.
    EXPECT_NEAR(root_->getZoom(), 1.1f, 1e-6);
    for (int i = 0; i < 3; ++i) wheel(60);  // a fine wheel: less than one notch, quotient 0
    EXPECT_NEAR(root_->getZoom(), 1.1f, 1e-6);
    for (int i = 0; i < 3; ++i) wheel(120, 0);  // no delta given: no zoom, no crash
    EXPECT_NEAR(root_->getZoom(), 1.1f, 1e-6);
}

TEST_F(PatchbayEditingTest, GrabbingASelectedCablesEndUnlinksAndADropRepatches) {
    ProbeGizmol& a = module(sampleCounts(0, 1), "a", -200, 100);
    ProbeGizmol& b = module(sampleCounts(2, 0), "b", 100, -100);
    showPatchbay();
    const LinkDescription first(a.getId(), 0, b.getId(), 0);
    drag(middle(pin(a, Connector::Output, 0)), middle(pin(b, Connector::Input, 0)));
    ASSERT_TRUE(root_->hasLink(first));
    ASSERT_EQ(cables().size(), 1u);
    // The cable is marked selected so that its end handles can be grabbed.
    cables()[0]->setSelected(true);

    // The listener's end handle sits on the input's lower-left corner.
    Connector* in0 = pin(b, Connector::Input, 0);
    // The point 2 units inside the corner of b's input 0 falls on the cable's end handle there.
    const wxPoint handle = window(in0->getPosition().x + 2, in0->getPosition().y + 2);
    press(handle);
    EXPECT_EQ(scene().getMode(), SceneMode::HandleGrabbed);
    const wxPoint target = middle(pin(b, Connector::Input, 1));
    moveTo(wxPoint(handle.x + 3, handle.y));
    // A move of only 3 pixels is enough to unlink, as an undoable "Unlink gizmols" command. The
    // drag then continues from the other end of the cable, a's output.
    EXPECT_FALSE(root_->hasLink(first));
    EXPECT_EQ(commands_->GetCurrentCommand()->GetName(), "Unlink gizmols");
    EXPECT_EQ(scene().getMode(), SceneMode::CableDrag);
    EXPECT_EQ(scene().getDragStart(), pin(a, Connector::Output, 0));
    moveTo(target);
    release(target);
    EXPECT_EQ(root_->getLinks(), std::vector<LinkDescription>{LinkDescription(a.getId(), 0, b.getId(), 1)});
    EXPECT_EQ(cables().size(), 1u);

    // Undo twice gives the first link back.
    ASSERT_TRUE(commands_->Undo());
    // The first undo removes the new link and the second undoes the unlink, so the original link
    // returns with a single cable.
    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(root_->getLinks(), std::vector<LinkDescription>{first});
    EXPECT_EQ(cables().size(), 1u);
}

TEST_F(PatchbayEditingTest, ReleasingAGrabbedHandleBeforeMovingLetsItGo) {
    ProbeGizmol& a = module(sampleCounts(0, 1), "a", -200, 100);
    ProbeGizmol& b = module(sampleCounts(1, 0), "b", 100, -100);
    showPatchbay();
    ASSERT_TRUE(root_->addLink(LinkDescription(a.getId(), 0, b.getId(), 0)));
    patchbay_->rebuildScene();
    cables()[0]->setSelected(true);
    Connector* in0 = pin(b, Connector::Input, 0);
    const wxPoint handle = window(in0->getPosition().x + 2, in0->getPosition().y + 2);
    press(handle);
    release(handle);
    EXPECT_EQ(scene().getMode(), SceneMode::Idle);
    EXPECT_EQ(scene().getGrabbedHandle(), nullptr);
    // buttonHeld_ was cleared on release, so this motion reports no left button and the handle is
    // not dragged.
    moveTo(wxPoint(handle.x + 20, handle.y));  // no button: hover only
    EXPECT_EQ(root_->getLinks().size(), 1u);
}

TEST_F(PatchbayEditingTest, DoubleClickOpensTheEditorAndCtrlDoubleClickEntersAGroup) {
    NotingEditors editors;
    GizmolEditorFactory::install(&editors);
    ProbeGizmol& a = module(sampleCounts(1, 1), "a", -200, 100);
    GizmolGroup& inner = subgroup("inner", 100, -100);
    showPatchbay();

    wxMouseEvent open = mouse(wxEVT_LEFT_DCLICK, middle(bodyOf(a)));
    patchbay_->onLeftDClick(open);
    // A plain double-click on a module body asks the factory for an editor for that module's id.
    EXPECT_EQ(editors.asked, std::vector<std::string>{a.getId()});
    wxMouseEvent groupEditor = mouse(wxEVT_LEFT_DCLICK, middle(bodyOf(inner)));
    patchbay_->onLeftDClick(groupEditor);
    // A plain double-click on a group body does not enter the group.
    EXPECT_EQ(patchbay_->shownGroup(), root_.get());

    wxMouseEvent enter = mouse(wxEVT_LEFT_DCLICK, middle(bodyOf(inner)), true);
    patchbay_->onLeftDClick(enter);
    EXPECT_EQ(patchbay_->shownGroup(), &inner);
    EXPECT_EQ(scene().getGroup(), &inner);
    // Entering a group with Ctrl+double-click is a command, so it can be undone.
    EXPECT_EQ(commands_->GetCurrentCommand()->GetName(), "Change active group");

    // Backspace goes back to the enclosing group, and does nothing in the root.
    key(WXK_BACK);
    EXPECT_EQ(patchbay_->shownGroup(), root_.get());
    // The history is cleared first, so CanUndo below reflects only the second Backspace, which is
    // pressed while the root is already shown.
    commands_->ClearCommands();
    key(WXK_BACK);
    EXPECT_EQ(patchbay_->shownGroup(), root_.get());
    EXPECT_FALSE(commands_->CanUndo());
}

TEST_F(PatchbayEditingTest, RightPressSelectsTheBodyUnderTheMouseWhenNothingIsSelected) {
    ProbeGizmol& a = module(sampleCounts(1, 1), "a", -200, 100);
    showPatchbay();
    // A motion with no button held only moves the hover highlight onto a.
    moveTo(middle(bodyOf(a)));  // hover highlights it
    wxMouseEvent right = mouse(wxEVT_RIGHT_DOWN, middle(bodyOf(a)));
    patchbay_->onRightDown(right);
    EXPECT_TRUE(bodyOf(a)->isSelected());
}

TEST_F(PatchbayEditingTest, RightPressSelectsWhatIsUnderItEvenWhenTheMotionThereWasDropped) {
    // Motion faster than the mouse rate is dropped, so the hover highlight may
    // still be on a body the mouse has left; a right press must not act on it.
    ProbeGizmol& a = module(sampleCounts(1, 1), "a", -200, 100);
    ProbeGizmol& b = module(sampleCounts(1, 1), "b", 100, 100);
    showPatchbay();

    moveTo(middle(bodyOf(a)));
    wxMouseEvent onEmptySpace = mouse(wxEVT_RIGHT_DOWN, window(-50, -200));
    // The highlight is still on a, yet the press on empty space selects nothing. The choice
    // follows the press point, not the hover highlight.
    patchbay_->onRightDown(onEmptySpace);
    EXPECT_EQ(scene().countSelected(), 0) << "the background menu, not a's";

    moveTo(middle(bodyOf(a)));
    wxMouseEvent onB = mouse(wxEVT_RIGHT_DOWN, middle(bodyOf(b)));
    patchbay_->onRightDown(onB);
    // The same holds on another body: b, under the press, is selected and the highlighted a is
    // not.
    EXPECT_TRUE(bodyOf(b)->isSelected());
    EXPECT_FALSE(bodyOf(a)->isSelected());
}

// The settings tests need only the window fixture, without the editing helpers.
class PatchbaySettingsTest : public PatchbayWindowFixture {};

TEST_F(PatchbaySettingsTest, OnlyTimedRefreshOneTurnsTimedRedrawsOn) {
    // Only the value 1 turns timed refresh on; 0, 2 and -1 all leave it off.
    for (long value : {0L, 1L, 2L, -1L}) {
        AppConfig::instance().writeLong("/GL/timedRefresh", value);
        Patchbay* patchbay = nullptr;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "timed");
        patchbay = new Patchbay(frame, commands_.get(), wxDefaultPosition, wxSize(100, 100));
        EXPECT_EQ(patchbay->isTimedRefresh(), value == 1) << value;
        // Destroy on a wx top-level window runs only when pending events are processed, so events
        // are pumped before the next patchbay is made.
        frame->Destroy();
        pumpEvents(10);
    }
}

TEST_F(PatchbaySettingsTest, MotionFasterThanTheMouseRateIsDroppedWithItsPosition) {
    AppConfig::instance().writeLong("/GL/maxMouseFPS", 1);  // one a second
    makePatchbay();
    // Pumping for 1100 ms lets more than the one-second period pass, so the first motion is let
    // through.
    pumpEvents(1100);  // more than one period since the limiter started
    wxMouseEvent first(wxEVT_MOTION);
    first.SetPosition(wxPoint(10, 20));
    patchbay_->onMotion(first);
    wxMouseEvent second(wxEVT_MOTION);
    second.SetPosition(wxPoint(30, 40));
    patchbay_->onMotion(second);
    // The second motion arrives within the same second and is dropped, so the stored position
    // stays at the first event's point.
    EXPECT_EQ(patchbay_->lastMousePosition(), wxPoint(10, 20));
}

}  // namespace
}  // namespace sarnox::test
