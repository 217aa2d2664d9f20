// A step sequencer on the patchbay: a double click opens its own window, also for a pasted copy with its patterns.
#include <cmath>
#include <memory>
#include <string>

#include "editors/EditorFactory.h"
#include "editors/MidiSequencerGUI.h"
#include "editors/SequencerCanvas.h"
#include "editors/SequencerEditors.h"
#include "engine/DspTables.h"
#include "factory/Factory.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "midi/MidiSequencer.h"
#include "patchbay/PasteSelectionCommand.h"
#include "patchbay/PatchbayWindowFixture.h"

namespace sarnox::test {
namespace {

// Fixture that clicks straight into the patchbay's double-click handler, aimed at a body's centre
// converted from scene to window coordinates.
class SequencerOnPatchbayTest : public PatchbayWindowFixture {
protected:
    // The centre is the body's position plus half its width and height, mapped by sceneToWindow
    // and rounded to the nearest pixel.
    wxPoint middle(Body* body) {
        double x = 0, y = 0;
        scene().sceneToWindow(body->getPosition().x + static_cast<float>(body->getWidth()) / 2,
                              body->getPosition().y + static_cast<float>(body->getHeight()) / 2, x, y);
        return wxPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    // The event has the left button marked down and goes directly to onLeftDClick, not through the
    // event loop, so its effect is there as soon as the call returns.
    void doubleClick(Body* body) {
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetPosition(middle(body));
        event.m_leftDown = true;
        event.SetEventObject(patchbay_);
        patchbay_->onLeftDClick(event);
    }
};

TEST_F(SequencerOnPatchbayTest, DoubleClickOpensTheWindowOfAPastedCopyWithItsPatterns) {
    LayoutEnvironment environment;
    // Both registrations are needed so a double click can find the sequencer's own window; the
    // assertion below fails if the generic editor opens instead.
    GizmolEditorFactory::install(&EditorFactory::instance());
    registerSequencerEditors(EditorFactory::instance());

    std::unique_ptr<Gizmol> made = Factory::instance().createGizmol("com.sarnox.MidiStepSequencer", "");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->init());
    // Starting at x -150 and later moving to x 150 puts the original away from where the pasted
    // copy lands, so the click at the copy's centre hits only the copy.
    made->setGeometry(Geometry(-150, 0, 0, 0), 0);
    auto* original = static_cast<MidiSequencer*>(root_->addChild(std::move(made)));
    // The velocity 90 set here is the factor the pixel check below scales the note colour by.
    original->setStep(0, 2, 127, 90);  // pattern 1, step 2, the top row
    original->setSeqPlaying(0, 0);
    showPatchbay();

    // Copy and paste the sequencer, as the clipboard commands do.
    const std::string text = XMLSerializer(0, false).selectionText({SelectedObject::body(original)});
    // The copy lands near the original's old place: the original moves aside.
    original->setGeometry(Geometry(150, 0, 0, 0), 0);
    // The scene is rebuilt after the move so that its bodies match the new geometry before the
    // paste.
    patchbay_->rebuildScene();
    patchbay_->setPasteCount(1);
    ASSERT_TRUE(commands_->Submit(new PasteSelectionCommand(*root_, patchbay_, text), true));
    MidiSequencer* copy = nullptr;
    // The copy is the one child whose id differs from the original's; dynamic_cast leaves it null
    // if that child is not a sequencer.
    for (const std::string& id : root_->getChildIds())
        if (id != original->getId()) copy = dynamic_cast<MidiSequencer*>(root_->getChild(id));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(bodyOf(*copy), nullptr);
    // Refreshing and pumping events lets the pasted body be laid out and painted before the click
    // is aimed at it.
    patchbay_->Refresh();
    pumpEvents(50);

    doubleClick(bodyOf(*copy));
    auto* window = dynamic_cast<MidiSequencerGUI*>(copy->getGuiWindow());
    ASSERT_NE(window, nullptr) << "the sequencer's own window, not the generic editor";
    // Only the double-clicked copy gets a window; the original still has none.
    EXPECT_EQ(original->getGuiWindow(), nullptr);
    EXPECT_TRUE(window->frame()->IsShown());
    EXPECT_EQ(window->frame()->GetTitle(), wxString::FromUTF8(copy->getName()));

    // The copy's window draws the note the copy brought along.
    window->frame()->Move(700, 40);
    SequencerCanvas& canvas = *window->canvas();
    EXPECT_EQ(copy->getStep(0, 2, 127), 90);
    const wxImage shot = screenshot(canvas);
    const RgbColour& colour = midiNoteColours[127];
    // Turns a colour channel in 0..1 into a byte scaled by the velocity: round(v * 2 * 90), so a
    // channel of 0.5 gives 90 and one of 1.0 gives 180.
    auto part = [](float v) { return static_cast<unsigned char>(std::lround(v * 2.0f * 90)); };
    // The sample point is the vertical middle of row 0, the row set above, and 8 pixels to the
    // right of step 2's left edge.
    const int rowMiddle = canvas.geometry().rowTop(0) + canvas.geometry().rowHeight() / 2;
    EXPECT_TRUE(pixelIs(shot, StepGridGeometry::stepLeft(2) + 8, rowMiddle,
                        wxColour(part(colour.r), part(colour.g), part(colour.b))));

    // A second double click shows the same window again.
    window->show(false);
    doubleClick(bodyOf(*copy));
    EXPECT_EQ(copy->getGuiWindow(), window);
    EXPECT_TRUE(window->frame()->IsShown());
    // Empties the command processor, which holds the submitted paste command.
    commands_->ClearCommands();
}

}  // namespace
}  // namespace sarnox::test
