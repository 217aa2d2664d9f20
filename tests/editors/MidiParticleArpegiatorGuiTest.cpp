// The particle arpeggiator's editor under Xvfb: rows, status texts, idle refresh, rotation, hiding, and what it draws.
#include <memory>
#include <vector>

#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/statusbr.h>

#include "EditorFixture.h"
#include "editors/MidiParticleArpegiatorGLCanvas.h"
#include "editors/MidiParticleArpegiatorGUI.h"
#include "editors/ParticleEditors.h"
#include "midi/MidiParticleArpegiator.h"

namespace sarnox::test {
namespace {

using Arp = MidiParticleArpegiator;

// fakeNow is the time the module reads through fakeClock; process moves it forward, so the time
// between blocks is set by the test, not by the wall clock.
double fakeNow = 0.0;
double fakeClock() { return fakeNow; }
// The module gets a constant random source, so its draws repeat from run to run.
int fixedRandom() { return 16384; }

class MidiParticleArpegiatorGuiTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Registers the particle editors with the factory, so showGui can build the arpeggiator's
        // editor.
        registerParticleEditors(EditorFactory::instance());
        fakeNow = 10.0;
        module_ = std::make_unique<Arp>(&fakeClock, &fixedRandom);
        ASSERT_TRUE(module_->init());
        module_->setName("Particles");
    }
    void TearDown() override {
        module_.reset();
        EditorFixture::TearDown();
    }

    // The first showGui(true) builds the editor; with shown false it is hidden straight after,
    // giving a built but hidden editor.
    MidiParticleArpegiatorGUI& open(bool shown = true) {
        module_->showGui(true);
        if (!shown) module_->showGui(false);
        auto* editor = dynamic_cast<MidiParticleArpegiatorGUI*>(module_->getGuiWindow());
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    /// One block of MIDI processing after time moved on by `seconds`; its events.
    MidiEventList process(double seconds) {
        fakeNow += seconds;
        std::vector<MidiEventList> inputs;
        std::vector<MidiEventList> outputs(1);
        // No input lists and one output list, whose events are returned.
        module_->processMidi(inputs, outputs);
        return outputs[0];
    }

    /// Runs blocks half a step apart until one sends events (at most `blocks`).
    MidiEventList processUntilEvents(int blocks = 20) {
        for (int i = 0; i < blocks; ++i) {
            // Each block moves the fake clock 1/48 s plus 0.0005 s; an empty list comes back if
            // none of the blocks sent events.
            MidiEventList events = process(1.0 / 48.0 + 0.0005);
            if (!events.empty()) return events;
        }
        return {};
    }

    /// A press of the button at one place and a motion with it held to another.
    static void drag(wxWindow& canvas, int fromX, int fromY, int toX, int toY, wxEventType down) {
        // The press reaches the canvas first, then a motion with the matching button flag set, as
        // in a real drag with that button held.
        wxMouseEvent press(down);
        press.SetPosition(wxPoint(fromX, fromY));
        canvas.GetEventHandler()->ProcessEvent(press);
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(wxPoint(toX, toY));
        if (down == wxEVT_LEFT_DOWN) motion.SetLeftDown(true);
        if (down == wxEVT_MIDDLE_DOWN) motion.SetMiddleDown(true);
        if (down == wxEVT_RIGHT_DOWN) motion.SetRightDown(true);
        canvas.GetEventHandler()->ProcessEvent(motion);
    }

    std::unique_ptr<Arp> module_;
};

// Exact comparison with the identity quaternion (0, 0, 0, 1), so any rotation at all fails it.
bool isIdentity(const Quaternion& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }

TEST_F(MidiParticleArpegiatorGuiTest, RowsForSlidersAndCheckBoxesNumberedByPositionBesideTheView) {
    MidiParticleArpegiatorGUI& editor = open();
    EXPECT_EQ(editor.frame()->GetTitle(), "Particles");
    EXPECT_TRUE(editor.isShown());
    std::vector<Parameter*> parameters;
    module_->getParameters(parameters);
    // Walks the parameters in module order: a slider or check box must have a control whose id is
    // 300 plus the parameter's position, and any other widget must have none.
    for (std::size_t position = 0; position < parameters.size(); ++position) {
        const Parameter& parameter = *parameters[position];
        wxWindow* control = editor.controlOf(parameter.getId());
        if (parameter.getWidget() == ParameterWidget::Slider) {
            ASSERT_NE(dynamic_cast<wxSlider*>(control), nullptr) << parameter.getName();
            EXPECT_EQ(control->GetName(), parameter.getName());
        } else if (parameter.getWidget() == ParameterWidget::Checkbox) {
            ASSERT_NE(dynamic_cast<wxCheckBox*>(control), nullptr) << parameter.getName();
        } else {
            EXPECT_EQ(control, nullptr) << "no row for " << parameter.getName();
            continue;
        }
        EXPECT_EQ(control->GetId(), 300 + static_cast<int>(position)) << parameter.getName();
    }
    EXPECT_EQ(static_cast<wxSlider*>(editor.controlOf(Arp::NumParticlesParameter))->GetValue(), 128);  // 64/127
    EXPECT_EQ(static_cast<wxSlider*>(editor.controlOf(Arp::GravityParameter))->GetValue(), 127);        // -5 in -10..0
    EXPECT_TRUE(static_cast<wxCheckBox*>(editor.controlOf(Arp::ShowBallsParameter))->GetValue());
    EXPECT_FALSE(static_cast<wxCheckBox*>(editor.controlOf(Arp::FountainWaterfallParameter))->GetValue());
    ASSERT_NE(editor.canvas(), nullptr);
    EXPECT_EQ(editor.canvas()->GetName(), "MidiParticleArpegiatorGLCanvas");
    // The GL view has a fixed 300 by 300 size and starts unrotated.
    EXPECT_EQ(editor.canvas()->GetSize(), wxSize(300, 300));
    EXPECT_TRUE(isIdentity(editor.canvas()->rotation()));

    // Renaming the module retitles the frame at once, with no idle needed.
    module_->setName("Renamed");
    EXPECT_EQ(editor.frame()->GetTitle(), "Renamed");
}

TEST_F(MidiParticleArpegiatorGuiTest, ControlsWriteTheParametersAndSlidersShowTheirValueInTheStatusBar) {
    MidiParticleArpegiatorGUI& editor = open();
    auto& flow = *static_cast<wxSlider*>(editor.controlOf(Arp::FlowParameter));
    // SetValue sends no event, so send delivers the event a user's move would; slider position 51
    // stores a flow of 20.
    flow.SetValue(51);
    send(flow, wxEVT_SLIDER, 51);
    EXPECT_FLOAT_EQ(module_->settings().flow, 20.0f);
    EXPECT_EQ(editor.frame()->GetStatusBar()->GetStatusText(), "Flow : 20.000 ");

    auto& count = *static_cast<wxSlider*>(editor.controlOf(Arp::NumParticlesParameter));
    // The top slider position 255 stores the count's maximum of 127, which the status bar shows as
    // an integer.
    count.SetValue(255);
    send(count, wxEVT_SLIDER, 255);
    EXPECT_EQ(module_->settings().count, 127);
    EXPECT_EQ(editor.frame()->GetStatusBar()->GetStatusText(), "Num Particles : 127 ");

    auto& waterfall = *static_cast<wxCheckBox*>(editor.controlOf(Arp::FountainWaterfallParameter));
    waterfall.SetValue(true);
    send(waterfall, wxEVT_CHECKBOX, 1);
    EXPECT_EQ(module_->settings().emissionMode, 1);
    EXPECT_EQ(editor.frame()->GetStatusBar()->GetStatusText(), "Num Particles : 127 ") << "check boxes say nothing";

    // A change from elsewhere shows at the next idle, hidden or not.
    module_->showGui(false);
    // Both writes go through the module's setters while the editor is hidden; the one idle below
    // moves the gravity slider to its top, 255 for 0 in -10..0, and clears the check box.
    module_->setParameterFloat(Arp::GravityParameter, 0.0f);
    module_->setParameterBool(Arp::ShowBallsParameter, false);
    idle();
    EXPECT_EQ(static_cast<wxSlider*>(editor.controlOf(Arp::GravityParameter))->GetValue(), 255);
    EXPECT_FALSE(static_cast<wxCheckBox*>(editor.controlOf(Arp::ShowBallsParameter))->GetValue());
}

TEST_F(MidiParticleArpegiatorGuiTest, ADragWithAnyButtonRotatesAndPlainMotionOnlyRecords) {
    MidiParticleArpegiatorGUI& editor = open();
    MidiParticleArpegiatorGLCanvas& canvas = *editor.canvas();
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(wxPoint(120, 80));
    canvas.GetEventHandler()->ProcessEvent(motion);
    EXPECT_TRUE(isIdentity(canvas.rotation()));
    EXPECT_EQ(canvas.lastMouseX(), 120.0f);
    EXPECT_EQ(canvas.lastMouseY(), 80.0f);

    for (wxEventType down : {wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN}) {
        const Quaternion before = canvas.rotation();
        drag(canvas, 150, 150, 150, 200, down);
        const Quaternion after = canvas.rotation();
        EXPECT_TRUE(before.x != after.x || before.y != after.y || before.z != after.z || before.w != after.w)
            << "button event " << down;
        EXPECT_EQ(canvas.lastMouseY(), 200.0f);
    }
    // A drag straight down turns the view about the x axis only.
    EXPECT_NE(canvas.rotation().x, 0.0f);
    EXPECT_NEAR(canvas.rotation().y, 0.0f, 1e-6f);
}

TEST_F(MidiParticleArpegiatorGuiTest, TheCloseBoxHidesTheEditorAndNotesKeepComing) {
    MidiParticleArpegiatorGUI& editor = open();
    module_->setParameterFloat(Arp::FlowParameter, 0.0f);
    pumpEvents(30);
    // Close returns false because the close is vetoed: the frame is only hidden and the module
    // keeps the same editor.
    EXPECT_FALSE(editor.frame()->Close());
    pumpEvents(20);
    EXPECT_FALSE(editor.isShown());
    EXPECT_FALSE(editor.frame()->IsShown());
    ASSERT_EQ(module_->getGuiWindow(), &editor) << "closing only hides";

    // A particle just above the floor and moving down, placed in slot 12, which the expected
    // note-on carries as its note number.
    ParticleSimulation::Particle p;
    p.y = p.previousY = 0.02f;
    p.vy = -1.0f;
    p.restitution = 0.45f;
    p.active = 1;
    module_->simulationForTests().placeParticle(12, p);
    // With the editor hidden the simulation still steps: blocks run until the bounce sends a
    // single note-on.
    const MidiEventList events = processUntilEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, 0x90);
    EXPECT_EQ(events[0].data1, 12);
    idle();  // takes the repaint request: the hidden view is not drawn
    EXPECT_EQ(processUntilEvents(400).size(), 1u) << "and the rest's note-off";

    // With the editor destroyed the simulation no longer steps, so the particle in slot 13 sounds
    // in none of the 20 blocks.
    module_->destroyGui();
    module_->simulationForTests().placeParticle(13, p);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(process(0.03).empty()) << "no editor, no steps";
}

TEST_F(MidiParticleArpegiatorGuiTest, TheViewShowsTheFloorBelowTheCentreAndTheLitSphereOnlyWithShowBalls) {
    module_->setGuiRect(Geometry{1000.0f, 650.0f, -1.0f, -1.0f});
    MidiParticleArpegiatorGUI& editor = open();
    MidiParticleArpegiatorGLCanvas& canvas = *editor.canvas();
    // Pumps events so the canvas is shown and has drawn before the drag and the screenshot.
    pumpEvents(100);
    // Look down on the floor: drag from the centre towards the bottom.
    drag(canvas, 150, 150, 150, 200, wxEVT_LEFT_DOWN);

    wxImage shot = screenshot(canvas);
    // framesDrawn above zero shows that the GL view really painted before any pixel is checked.
    ASSERT_GT(canvas.framesDrawn(), 0);
    ASSERT_EQ(shot.GetWidth(), 300);
    auto at = [&](int x, int y) {
        return testing::Message() << "(" << x << ", " << y << "): " << int(shot.GetRed(x, y)) << ","
                                  << int(shot.GetGreen(x, y)) << "," << int(shot.GetBlue(x, y));
    };
    // The top corners keep the black background, and the pixel at (150, 200), below the centre
    // after the downward drag, has the floor's colour, each within a tolerance of 3.
    EXPECT_TRUE(pixelIs(shot, 5, 5, *wxBLACK, 3)) << at(5, 5);
    EXPECT_TRUE(pixelIs(shot, 295, 5, *wxBLACK, 3)) << at(295, 5);
    EXPECT_TRUE(pixelIs(shot, 150, 200, wxColour(0, 128, 255), 3)) << at(150, 200);
    const int sphereX = 147, sphereY = 110;
    // The sphere is found by a loose colour test at one point near the centre: green above 100 and
    // more than 50 above red.
    const bool green = shot.GetGreen(sphereX, sphereY) > 100 &&
                       shot.GetGreen(sphereX, sphereY) > shot.GetRed(sphereX, sphereY) + 50;
    EXPECT_TRUE(green) << at(sphereX, sphereY);

    // With show balls off, the next screenshot no longer has the sphere's colour at that point,
    // while the floor stays.
    module_->setParameterBool(Arp::ShowBallsParameter, false);
    shot = screenshot(canvas);
    EXPECT_FALSE(shot.GetGreen(sphereX, sphereY) > 100 && shot.GetRed(sphereX, sphereY) < 50 &&
                 shot.GetBlue(sphereX, sphereY) < 200)
        << at(sphereX, sphereY);
    EXPECT_TRUE(pixelIs(shot, 150, 200, wxColour(0, 128, 255), 3)) << at(150, 200);
}

}  // namespace
}  // namespace sarnox::test
