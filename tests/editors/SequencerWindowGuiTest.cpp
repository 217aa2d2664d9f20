// The step sequencer's window, step grid and playlist editor under Xvfb: made events, pixels read back.
#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "EditorFixture.h"
#include "editors/MidiSequencerGUI.h"
#include "editors/PlayListGridFrame.h"
#include "editors/SequencerCanvas.h"
#include "editors/SequencerEditors.h"
#include "engine/DspTables.h"
#include "engine/GizmolGroup.h"
#include "midi/MidiSequencer.h"
#include "platform/FileDialogs.h"

namespace sarnox::test {
namespace {

/// File dialogs answered from a script of paths (an empty path cancels).
class ScriptedFileDialogs : public FileDialogs {
public:
    // The constructor installs these dialogs in place of the current ones and keeps the previous
    // ones, and the destructor puts them back. A fixture member therefore scripts exactly one
    // test.
    ScriptedFileDialogs() : previous_(FileDialogs::install(this)) {}
    ~ScriptedFileDialogs() override { FileDialogs::install(previous_); }

    // Folder choice is not scripted: it always reports a cancel.
    bool chooseFolder(const std::string&, const std::string&, std::string&) override { return false; }
    // Each call records its kind and "message|folder|wildcard" and then answers with the next
    // scripted path. An empty script cancels. An empty front entry also cancels and is consumed,
    // so answers {"", p} give a cancel and then p.
    bool chooseFiles(FileDialogKind kind, const std::string& message, const std::string& folder,
                     const std::string& wildcard, std::vector<std::string>& paths) override {
        kinds.push_back(kind);
        asked.push_back(message + "|" + folder + "|" + wildcard);
        // paths is cleared before any answer, so a cancelled call leaves no earlier values for the
        // caller.
        paths.clear();
        if (answers.empty() || answers.front().empty()) {
            if (!answers.empty()) answers.pop_front();
            return false;
        }
        paths.push_back(answers.front());
        answers.pop_front();
        return true;
    }

    // The scripted answers are consumed from the front, one per call.
    std::deque<std::string> answers;
    std::vector<FileDialogKind> kinds;
    // One entry per chooseFiles call, in order; tests read the first or last.
    std::vector<std::string> asked;

private:
    FileDialogs* previous_;
};

// Each test gets a group holding one initialised sequencer named "Steps", with the layout
// unmodified and the sequencer editors registered.
class SequencerWindowTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The base directory points at the data folder, from which the window's tool images are
        // read. One test overrides it with a damaged copy.
        AppConfig::instance().writeString("/base_dir", GIZMOL_DATA_DIR);
        registerSequencerEditors(EditorFactory::instance());
        root_ = std::make_unique<GizmolGroup>();
        auto made = std::make_unique<MidiSequencer>();
        ASSERT_TRUE(made->init());
        made->setName("Steps");
        made->setGuiRect(Geometry(60, 60, -1, -1));
        // The cast takes addChild's result to be the sequencer just added. The group owns it, so
        // the raw pointer lives as long as root_.
        sequencer_ = static_cast<MidiSequencer*>(root_->addChild(std::move(made)));
        // The modified flag is cleared after setup, so tests can see that a user edit sets it.
        root_->setModified(false);
    }

    void TearDown() override {
        // The group and its sequencer go before the base fixture, and events are pumped so windows
        // torn down with the module are processed first.
        root_.reset();
        pumpEvents(20);
        EditorFixture::TearDown();
    }

    MidiSequencerGUI& open() {
        sequencer_->showGui(true);
        // The editor is reached through the module's GUI window. If it is not a MidiSequencerGUI,
        // the expectation fails.
        auto* editor = dynamic_cast<MidiSequencerGUI*>(sequencer_->getGuiWindow());
        EXPECT_NE(editor, nullptr);
        pumpEvents(50);
        return *editor;
    }

    template <typename Control>
    static Control& child(MidiSequencerGUI& editor, int id) {
        // The lookup runs within the editor's frame. A missing id or a control of another type
        // fails the expectation and reports the id.
        auto* found = dynamic_cast<Control*>(editor.frame()->FindWindow(id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }

    /// The user picks an entry of a choice.
    static void choose(wxChoice& choice, int index) {
        // The selection is set before the event is sent, because SetSelection raises no event and
        // the handler reads the control.
        choice.SetSelection(index);
        send(choice, wxEVT_CHOICE, index);
    }
    /// The user presses a tool.
    static void tool(MidiSequencerGUI& editor, int id) {
        // Tools are not child windows, so the event goes straight to the toolbar's handler.
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(editor.toolbar());
        editor.toolbar()->GetEventHandler()->ProcessEvent(event);
    }
    /// The user types a text and presses Enter.
    static void enter(wxTextCtrl& box, const std::string& text) {
        // ChangeValue raises no text event, so the handler sees only the Enter.
        box.ChangeValue(wxString::FromUTF8(text));
        send(box, wxEVT_TEXT_ENTER);
    }

    int parameter(int id) const {
        // The value stays 0 if getInt does not set it.
        int value = 0;
        sequencer_->getParameter(id)->getInt(value);
        return value;
    }

    /// A mouse event on the grid at a window position.
    static void mouse(SequencerCanvas& canvas, wxEventType type, int x, int y, bool control = false) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        // The control flag selects the control-drag erase gesture.
        event.m_controlDown = control;
        event.SetEventObject(&canvas);
        canvas.GetEventHandler()->ProcessEvent(event);
    }
    /// The window point in the middle of a cell (the grid scrolled to the top).
    static wxPoint cell(const SequencerCanvas& canvas, int step, int note) {
        const StepGridGeometry& g = canvas.geometry();
        // Step columns are 16 pixels wide, so +8 is a column's middle. Half the row height is the
        // row's middle at the current zoom.
        return wxPoint(StepGridGeometry::stepLeft(step) + 8,
                       g.rowTop(StepGridGeometry::rowOfNote(note)) + g.rowHeight() / 2);
    }
    /// A note's drawn colour at a velocity.
    static wxColour noteColour(int note, int velocity) {
        const RgbColour& c = midiNoteColours[note];
        // Each component is the note's base colour times twice the velocity, rounded. For example,
        // a component of 0.5 at velocity 97 gives 97.
        auto part = [velocity](float v) { return static_cast<unsigned char>(std::lround(v * 2.0f * velocity)); };
        return wxColour(part(c.r), part(c.g), part(c.b));
    }
    static wxColour toolColour(MidiSequencerGUI& editor) {
        // The play tool's bitmap is sampled to tell whether it currently shows the play image or
        // the stop image.
        return colourOf(editor.toolbar()->FindById(MidiSequencerGUI::PlayTool)->GetNormalBitmap());
    }
    static wxColour colourOf(const wxBitmap& bitmap) {
        const wxImage image = bitmap.ConvertToImage();
        // The colour at pixel (10, 10) stands for the whole image.
        return wxColour(image.GetRed(10, 10), image.GetGreen(10, 10), image.GetBlue(10, 10));
    }

    std::unique_ptr<GizmolGroup> root_;
    MidiSequencer* sequencer_ = nullptr;
    // This is built with the fixture, so every test's file dialogs are scripted even when it sets
    // no answers.
    ScriptedFileDialogs dialogs_;
};

TEST_F(SequencerWindowTest, WindowShowsTheModuleAndKeepsChannelPatternAndSequenceInStep) {
    MidiSequencerGUI& editor = open();
    wxFrame* frame = editor.frame();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Steps");
    // 600 x 400, wider when its toolbar needs more (below: nothing is pushed out of sight).
    EXPECT_EQ(frame->GetSize().y, 400);
    // The client width is 600, or the toolbar's best width when that is larger.
    EXPECT_EQ(frame->GetClientSize().x, std::max(600, editor.toolbar()->GetBestSize().x));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Gizmol Midi Step Sequencer.");
    EXPECT_EQ(child<wxTextCtrl>(editor, MidiSequencerGUI::BpmBox).GetValue(), "120.000");
    auto& channel = child<wxChoice>(editor, MidiSequencerGUI::ChannelChoice);
    auto& sequence = child<wxChoice>(editor, MidiSequencerGUI::SequenceChoice);
    auto& steps = child<wxChoice>(editor, MidiSequencerGUI::StepsChoice);
    EXPECT_EQ(channel.GetCount(), 16u);
    EXPECT_EQ(sequence.GetCount(), 64u);
    EXPECT_EQ(steps.GetCount(), 32u);
    // The steps choice lists 1..32, so selection 31 means 32 steps and selection 11 means 12.
    EXPECT_EQ(steps.GetSelection(), 31);
    EXPECT_EQ(channel.GetSelection(), 0);
    // The toolbar's controls fit beside its tools: none is pushed into the overflow.
    const wxRect inside = frame->GetScreenRect();
    for (int id : {MidiSequencerGUI::BpmBox, MidiSequencerGUI::SequenceChoice, MidiSequencerGUI::PlaylistModeBox,
                   MidiSequencerGUI::EditPlayListButton})
        EXPECT_TRUE(inside.Contains(frame->FindWindow(id)->GetScreenRect())) << id;
    EXPECT_EQ(sequence.GetSelection(), 0);

    // Channel 5 shows its pattern in the choice, the grid and "Sequence".
    sequencer_->setSeqPlaying(4, 9);
    choose(channel, 4);
    EXPECT_EQ(parameter(MidiSequencer::ChannelParameter), 5);
    EXPECT_EQ(parameter(MidiSequencer::SequenceParameter), 10);
    EXPECT_EQ(sequence.GetSelection(), 9);
    EXPECT_EQ(editor.canvas()->shownPattern(), 9);
    // Pattern 12 makes channel 5 play index 11.
    choose(sequence, 11);
    EXPECT_EQ(sequencer_->getSeqPlaying(4), 11);
    EXPECT_EQ(parameter(MidiSequencer::SequenceParameter), 12);
    EXPECT_EQ(editor.canvas()->shownPattern(), 11);
    EXPECT_TRUE(root_->isModified()) << "a user edit marks the layout";

    // From elsewhere (links, layouts), at the next idle: "Channel" brings its
    // pattern, "Sequence" sets the shown channel's, out-of-range values are held.
    sequencer_->setParameterInt(MidiSequencer::ChannelParameter, 3);
    idle();
    EXPECT_EQ(channel.GetSelection(), 2);
    EXPECT_EQ(sequence.GetSelection(), 2);
    EXPECT_EQ(parameter(MidiSequencer::SequenceParameter), 3);
    sequencer_->setParameterInt(MidiSequencer::SequenceParameter, 20);
    idle();
    EXPECT_EQ(sequencer_->getSeqPlaying(2), 19);
    EXPECT_EQ(sequence.GetSelection(), 19);
    // The per-channel parameter for channel 3, the shown one, changes with an explicit notify. The
    // choice and grid follow at idle.
    sequencer_->setParameterInt(MidiSequencer::FirstChannelSequenceParameter + 2, 7);
    sequencer_->notifyParameterChanged(MidiSequencer::FirstChannelSequenceParameter + 2);
    idle();
    EXPECT_EQ(sequence.GetSelection(), 6);
    EXPECT_EQ(editor.canvas()->shownPattern(), 6);
    // setInt on the parameter object bypasses the module's setter, so 40 reaches it as is.
    sequencer_->getParameter(MidiSequencer::ChannelParameter)->setInt(40);
    sequencer_->setParameterInt(MidiSequencer::StepsParameter, 12);
    idle();
    EXPECT_EQ(steps.GetSelection(), 11);
    // 99 is past the 64 patterns, so the shown pattern and channel 16's playing index end at 63.
    sequencer_->setParameterInt(MidiSequencer::SequenceParameter, 99);
    idle();
    EXPECT_EQ(editor.canvas()->shownPattern(), 63) << "pattern 65 is never shown";
    EXPECT_EQ(sequencer_->getSeqPlaying(15), 63) << "channel 40 is held to 16";

    // The tempo box takes numbers within the parameter's range only.
    auto& bpm = child<wxTextCtrl>(editor, MidiSequencerGUI::BpmBox);
    enter(bpm, "140");
    EXPECT_EQ(parameter(MidiSequencer::BpmParameter), 140);
    EXPECT_EQ(bpm.GetValue(), "140.000");
    // A refused entry puts the last accepted tempo back in the box.
    for (const char* refused : {"abc", "0", "1000", ""}) {
        enter(bpm, refused);
        EXPECT_EQ(bpm.GetValue(), "140.000") << refused;
    }
}

TEST_F(SequencerWindowTest, PlaylistModeZoomAndPlayTools) {
    MidiSequencerGUI& editor = open();
    auto& mode = child<wxCheckBox>(editor, MidiSequencerGUI::PlaylistModeBox);
    auto enabled = [&](int id) { return editor.frame()->FindWindow(id)->IsEnabled(); };

    // "Playlist Mode" disables tempo, steps and channel; the pattern stays choosable.
    mode.SetValue(true);
    // The value 1 in the event matches the box's new state.
    send(mode, wxEVT_CHECKBOX, 1);
    bool playlist = false;
    sequencer_->getParameter(MidiSequencer::PlaylistModeParameter)->getBool(playlist);
    EXPECT_TRUE(playlist);
    for (int id : {MidiSequencerGUI::BpmBox, MidiSequencerGUI::StepsChoice, MidiSequencerGUI::ChannelChoice})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(MidiSequencerGUI::SequenceChoice));
    mode.SetValue(false);
    send(mode, wxEVT_CHECKBOX, 0);
    for (int id : {MidiSequencerGUI::BpmBox, MidiSequencerGUI::StepsChoice, MidiSequencerGUI::ChannelChoice})
        EXPECT_TRUE(enabled(id)) << id;
    // A change made through the module is seen in the box, and in the disabled channel choice, at
    // the next idle.
    sequencer_->setParameterBool(MidiSequencer::PlaylistModeParameter, true);
    idle();
    EXPECT_TRUE(mode.GetValue());
    EXPECT_FALSE(enabled(MidiSequencerGUI::ChannelChoice));

    // Nine zoom-outs from 32 reach 14 and disable zoom-out; zoom-in works again.
    SequencerCanvas& canvas = *editor.canvas();
    EXPECT_EQ(canvas.zoom(), 32);
    // Each zoom-out takes the zoom step of 2, so 32 reaches 14 in nine presses. The row height is
    // half the zoom.
    for (int i = 0; i < 9; ++i) tool(editor, MidiSequencerGUI::ZoomOutTool);
    EXPECT_EQ(canvas.zoom(), 14);
    EXPECT_EQ(canvas.geometry().rowHeight(), 7);
    EXPECT_FALSE(editor.toolbar()->GetToolEnabled(MidiSequencerGUI::ZoomOutTool));
    EXPECT_TRUE(editor.toolbar()->GetToolEnabled(MidiSequencerGUI::ZoomInTool));
    int unitX = 0, unitY = 0;
    canvas.GetScrollPixelsPerUnit(&unitX, &unitY);
    // A horizontal scroll unit is one 16-pixel step, and a vertical unit is 20 pixels.
    EXPECT_EQ(unitX, 16);
    EXPECT_EQ(unitY, 20);
    // The virtual height is the geometry's scroll units times 20: 50 units at zoom 14 and 55 at
    // zoom 16.
    EXPECT_EQ(canvas.GetVirtualSize().y, 50 * 20);
    // Zooming out at 14 leaves the zoom unchanged.
    tool(editor, MidiSequencerGUI::ZoomOutTool);
    EXPECT_EQ(canvas.zoom(), 14);
    tool(editor, MidiSequencerGUI::ZoomInTool);
    EXPECT_EQ(canvas.zoom(), 16);
    EXPECT_EQ(canvas.GetVirtualSize().y, 55 * 20);
    EXPECT_TRUE(editor.toolbar()->GetToolEnabled(MidiSequencerGUI::ZoomOutTool));

    // The play tool follows playback started from the tool and by a link.
    const wxColour play = colourOf(editor.playImage());
    const wxColour stop = colourOf(editor.stopImage());
    EXPECT_GT(stop.Red(), 150) << "the stop image is the base directory's red square";
    EXPECT_GT(play.Green(), 100) << "the play image is the base directory's green triangle";
    EXPECT_EQ(toolColour(editor), play);
    tool(editor, MidiSequencerGUI::PlayTool);
    EXPECT_TRUE(sequencer_->isPlaying());
    EXPECT_EQ(toolColour(editor), stop);
    tool(editor, MidiSequencerGUI::PlayTool);
    EXPECT_FALSE(sequencer_->isPlaying());
    EXPECT_EQ(toolColour(editor), play);
    Parameter on(nullptr, 0, "Playing", true, ParameterWidget::Checkbox, true, ParameterCurve::Linear);
    // setParameter alone does not start playback. The notify that follows does, at once. The tool
    // image follows only at idle.
    sequencer_->setParameter(MidiSequencer::PlayingParameter, on);  // as a parameter link does
    sequencer_->notifyParameterChanged(MidiSequencer::PlayingParameter);
    EXPECT_TRUE(sequencer_->isPlaying());
    idle();
    EXPECT_EQ(toolColour(editor), stop);
}

TEST_F(SequencerWindowTest, UnreadableToolImagesAreLoggedOnceEachAndShownBlankWithoutABox) {
    // A base directory whose play and open images are not GIF images under those names
    const std::filesystem::path base = dir_.path() / "base";
    std::filesystem::create_directories(base);
    std::filesystem::copy(std::filesystem::path(GIZMOL_DATA_DIR) / "images", base / "images");
    // The play image becomes plain text and the open image a PNG file under a GIF name. The test
    // expects both to be logged as unreadable.
    std::ofstream(base / "images" / "VCRPlay.gif", std::ios::trunc) << "not an image\n";
    std::filesystem::copy_file(std::filesystem::path(GIZMOL_DATA_DIR) / "splash.png", base / "images" / "Open.gif",
                               std::filesystem::copy_options::overwrite_existing);
    AppConfig::instance().writeString("/base_dir", base.string());

    // Any message box that opens is recorded by title, and none is expected.
    ModalAnswers boxes;
    // Standard output is captured because the toolkit's log of the bad images is read from it.
    testing::internal::CaptureStdout();
    MidiSequencerGUI& editor = open();
    pumpEvents(100);  // the toolkit shows what it logged at idle
    const std::string log = testing::internal::GetCapturedStdout();

    // The failure message, which reads titles.front(), is evaluated only when the expectation
    // fails, that is, when at least one title was recorded.
    EXPECT_TRUE(boxes.titles.empty()) << boxes.titles.size() << " box(es), the first titled " << boxes.titles.front();
    // Counts the log lines that name a path, so each bad image can be checked to be logged exactly
    // once.
    auto lines = [&log](const std::string& name) {
        int count = 0;
        std::istringstream text(log);
        for (std::string line; std::getline(text, line);)
            if (line.find(name) != std::string::npos) ++count;
        return count;
    };
    EXPECT_EQ(lines("/images/VCRPlay.gif"), 1) << log;
    EXPECT_EQ(lines("/images/Open.gif"), 1) << log;
    // The readable stop image is not logged.
    EXPECT_EQ(lines("/images/VCRStop.gif"), 0) << log;
    const wxImage play = editor.playImage().ConvertToImage();
    ASSERT_TRUE(play.HasAlpha());
    // A transparent pixel at the sampled point shows that a blank image took the unreadable one's
    // place.
    EXPECT_EQ(play.GetAlpha(10, 10), 0) << "a blank play image";
    EXPECT_GT(colourOf(editor.stopImage()).Red(), 150) << "the readable stop image is shown";
}

TEST_F(SequencerWindowTest, CloseBoxHidesAndOnePlaylistWindowAtATime) {
    MidiSequencerGUI& editor = open();
    // Closing the frame only hides it: the module keeps the same editor, and showGui shows it
    // again.
    editor.frame()->Close();
    pumpEvents(20);
    ASSERT_EQ(sequencer_->getGuiWindow(), &editor);
    EXPECT_FALSE(editor.frame()->IsShown());
    sequencer_->showGui(true);
    EXPECT_EQ(sequencer_->getGuiWindow(), &editor);
    EXPECT_TRUE(editor.frame()->IsShown());

    auto& button = child<wxButton>(editor, MidiSequencerGUI::EditPlayListButton);
    send(button, wxEVT_BUTTON);
    PlayListGridFrame* first = editor.playListWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->GetTitle(), "Playlist for Steps");
    // The playlist window is a child of the editor's frame and takes its style.
    EXPECT_EQ(first->GetParent(), editor.frame());
    EXPECT_EQ(first->GetWindowStyleFlag(), editor.frame()->GetWindowStyleFlag());
    // The window's timer, at 250 ms, refreshes it, including the current-event status.
    EXPECT_TRUE(first->timer().IsRunning());
    EXPECT_EQ(first->timer().GetInterval(), 250);
    // A second press brings back the open window instead of making another.
    send(button, wxEVT_BUTTON);
    EXPECT_EQ(editor.playListWindow(), first);
    first->Close();
    pumpEvents(50);
    // Once the closed window's events are pumped, the editor no longer holds it.
    EXPECT_EQ(editor.playListWindow(), nullptr);
    send(button, wxEVT_BUTTON);
    ASSERT_NE(editor.playListWindow(), nullptr);

    // The module goes with its window open: the playlist window goes first.
    root_.reset();
    pumpEvents(300);
}

TEST_F(SequencerWindowTest, GridGesturesEditThePatternAndDrawIt) {
    MidiSequencerGUI& editor = open();
    editor.frame()->Move(40, 40);
    SequencerCanvas& canvas = *editor.canvas();
    // Entry 2 is pattern 3, edited at index 2.
    choose(child<wxChoice>(editor, MidiSequencerGUI::SequenceChoice), 2);  // pattern 3, index 2
    root_->setModified(false);
    // Rows count down from note 127, so note 125 is row 2, near the top.
    const int note = 125;  // row 2, in view without scrolling

    // A click places 127, drawn as a diamond; dragging to step 7 ties it.
    wxPoint at = cell(canvas, 3, note);
    mouse(canvas, wxEVT_LEFT_DOWN, at.x, at.y);
    EXPECT_EQ(sequencer_->getStep(2, 3, note), 127);
    EXPECT_TRUE(root_->isModified()) << "a grid edit marks the layout";
    EXPECT_GT(shell_.marks, 0) << "and tells the shell, whose title shows it";
    wxImage shot = screenshot(canvas);
    EXPECT_TRUE(pixelIs(shot, at.x, at.y, noteColour(note, 127))) << "diamond centre";
    // An empty cell shows the black background.
    EXPECT_TRUE(pixelIs(shot, StepGridGeometry::stepLeft(4) + 8, at.y, *wxBLACK)) << "nothing at step 4 yet";
    // Each motion enters the next cell, and the release position is not used to edit.
    for (int step = 4; step <= 7; ++step) {
        const wxPoint to = cell(canvas, step, note);
        mouse(canvas, wxEVT_MOTION, to.x, to.y);
    }
    mouse(canvas, wxEVT_LEFT_UP, at.x, at.y);
    std::vector<int> bytes;
    for (int step = 3; step <= 8; ++step) bytes.push_back(sequencer_->getStep(2, step, note));
    // 127 is the start, 255 a tie step, 254 the tie's last step and 0 a rest.
    EXPECT_EQ(bytes, (std::vector<int>{127, 255, 255, 255, 254, 0}));
    shot = screenshot(canvas);
    for (int step = 4; step <= 7; ++step)
        EXPECT_TRUE(pixelIs(shot, StepGridGeometry::stepLeft(step) + 8, at.y, noteColour(note, 127))) << step;
    EXPECT_TRUE(pixelIs(shot, StepGridGeometry::stepLeft(8) + 8, at.y, *wxBLACK));

    // A right-drag 30 pixels down softens it to 97; the tie body darkens with it.
    mouse(canvas, wxEVT_RIGHT_DOWN, at.x, at.y);
    mouse(canvas, wxEVT_MOTION, at.x, at.y + 30);
    mouse(canvas, wxEVT_RIGHT_UP, at.x, at.y + 30);
    EXPECT_EQ(sequencer_->getStep(2, 3, note), 97);
    shot = screenshot(canvas);
    EXPECT_TRUE(pixelIs(shot, StepGridGeometry::stepLeft(5) + 8, at.y, noteColour(note, 97)));

    // A middle click on a tie step removes the whole note.
    const wxPoint tie = cell(canvas, 6, note);
    mouse(canvas, wxEVT_MIDDLE_DOWN, tie.x, tie.y);
    mouse(canvas, wxEVT_MIDDLE_UP, tie.x, tie.y);
    for (int step = 3; step <= 7; ++step) EXPECT_EQ(sequencer_->getStep(2, step, note), 0) << step;
    shot = screenshot(canvas);
    EXPECT_TRUE(pixelIs(shot, at.x, at.y, *wxBLACK));

    // With 12 steps the lines right of step 12 are dark; a note there is drawn and kept.
    choose(child<wxChoice>(editor, MidiSequencerGUI::StepsChoice), 11);
    const wxPoint late = cell(canvas, 20, note);
    mouse(canvas, wxEVT_LEFT_DOWN, late.x, late.y);
    mouse(canvas, wxEVT_LEFT_UP, late.x, late.y);
    EXPECT_EQ(sequencer_->getStep(2, 20, note), 127);
    shot = screenshot(canvas);
    // The lines are sampled at the middle of note 120's row, away from the edited row.
    const int lineY = cell(canvas, 0, 120).y;
    EXPECT_TRUE(pixelIs(shot, StepGridGeometry::stepLeft(10), lineY, wxColour(125, 125, 125), 2));
    EXPECT_TRUE(pixelIs(shot, StepGridGeometry::stepLeft(8), lineY, wxColour(175, 175, 175), 2));
    EXPECT_TRUE(pixelIs(shot, StepGridGeometry::stepLeft(20), lineY, wxColour(25, 25, 25), 2));
    EXPECT_TRUE(pixelIs(shot, StepGridGeometry::stepLeft(16), lineY, wxColour(75, 75, 75), 2));
    EXPECT_TRUE(pixelIs(shot, StepGridGeometry::stepLeft(24), lineY, wxColour(50, 50, 50), 2));
    EXPECT_TRUE(pixelIs(shot, late.x, late.y, noteColour(note, 127)));
}

TEST_F(SequencerWindowTest, PatternFilesGoThroughTheFileDialogsAndRememberTheirFolder) {
    MidiSequencerGUI& editor = open();
    // Step 1 of pattern index 6 holds note 64 at 77, and channel 1 plays that pattern.
    sequencer_->setStep(6, 1, 64, 77);
    sequencer_->setSeqPlaying(0, 6);
    const std::string path = (dir_.path() / "one.gmsd").string();

    dialogs_.answers = {path};
    tool(editor, MidiSequencerGUI::SaveTool);
    ASSERT_EQ(dialogs_.kinds.size(), 1u);
    EXPECT_EQ(dialogs_.kinds[0], FileDialogKind::Save);
    // The first dialog is offered no folder, since none has been remembered yet.
    EXPECT_EQ(dialogs_.asked[0], "Select a file||Gizmol MidiSeq files (*.gmsd)|*.gmsd");
    EXPECT_EQ(std::filesystem::file_size(path), 262208u);
    // A save stores the file's folder for later dialogs.
    EXPECT_EQ(AppConfig::instance().readString("/gmsd_dir", ""), dir_.path().string());

    // A cancelled dialog changes nothing; an open brings the bank and the
    // channels' patterns, and the shown channel's pattern with them.
    sequencer_->setStep(6, 1, 64, 0);
    sequencer_->setSeqPlaying(0, 0);
    root_->setModified(false);
    shell_.marks = 0;
    // An empty answer cancels: nothing changes and the shell is not marked.
    dialogs_.answers = {""};
    tool(editor, MidiSequencerGUI::OpenTool);
    EXPECT_EQ(sequencer_->getStep(6, 1, 64), 0);
    EXPECT_FALSE(root_->isModified());
    EXPECT_EQ(shell_.marks, 0);
    dialogs_.answers = {path};
    tool(editor, MidiSequencerGUI::OpenTool);
    EXPECT_EQ(dialogs_.kinds.back(), FileDialogKind::Open);
    // The open dialog now starts in the remembered folder.
    EXPECT_EQ(dialogs_.asked.back(), "Select a file|" + dir_.path().string() + "|Gizmol MidiSeq files (*.gmsd)|*.gmsd");
    EXPECT_EQ(sequencer_->getStep(6, 1, 64), 77);
    EXPECT_EQ(sequencer_->getSeqPlaying(0), 6);
    // Playing index 6 is shown as Sequence 7.
    EXPECT_EQ(parameter(MidiSequencer::SequenceParameter), 7);
    EXPECT_EQ(child<wxChoice>(editor, MidiSequencerGUI::SequenceChoice).GetSelection(), 6);
    EXPECT_TRUE(root_->isModified()) << "a pattern load marks the layout";
    EXPECT_GT(shell_.marks, 0);

    // A file that cannot be read is reported by the module.
    dialogs_.answers = {(dir_.path() / "missing.gmsd").string()};
    tool(editor, MidiSequencerGUI::OpenTool);
    ASSERT_FALSE(notifier_->messages.empty());
    EXPECT_EQ(notifier_->messages.back().title, "Midi Sequencer loading error");
}

TEST_F(SequencerWindowTest, PlaylistEditorBoxesAndCells) {
    MidiSequencerGUI& editor = open();
    send(child<wxButton>(editor, MidiSequencerGUI::EditPlayListButton), wxEVT_BUTTON);
    PlayListGridFrame& playlist = *editor.playListWindow();
    wxGrid& grid = *playlist.grid();
    pumpEvents(50);

    // A new module: 16 silent events at 120 BPM and 32 steps, played 1 to 16.
    EXPECT_EQ(grid.GetNumberRows(), 18);
    EXPECT_EQ(grid.GetNumberCols(), 16);
    EXPECT_EQ(grid.GetRowLabelValue(0), "Channel 1");
    EXPECT_EQ(grid.GetColLabelValue(15), "16");
    EXPECT_EQ(grid.GetCellValue(0, 0), "none");
    EXPECT_EQ(grid.GetCellValue(16, 15), "120");
    EXPECT_EQ(grid.GetCellValue(17, 15), "32");
    EXPECT_EQ(playlist.box(PlayListGridFrame::LengthBox)->GetValue(), "16");
    EXPECT_EQ(playlist.box(PlayListGridFrame::StartBox)->GetValue(), "1");
    EXPECT_EQ(playlist.box(PlayListGridFrame::EndBox)->GetValue(), "16");
    EXPECT_EQ(playlist.box(PlayListGridFrame::BpmBox)->GetValue(), "120.000");
    EXPECT_EQ(playlist.box(PlayListGridFrame::StepsBox)->GetValue(), "32");
    // Odd rows are shaded.
    wxGridCellAttr* shaded = grid.GetTable()->GetAttr(1, 0, wxGridCellAttr::Any);
    ASSERT_NE(shaded, nullptr);
    EXPECT_EQ(shaded->GetBackgroundColour(), wxColour(220, 220, 220));
    shaded->DecRef();

    // Length: 20 appends four columns, 10 removes ten and pulls the end in;
    // zero, too many and non-numbers show the old length.
    root_->setModified(false);
    shell_.marks = 0;
    enter(*playlist.box(PlayListGridFrame::LengthBox), "20");
    EXPECT_EQ(grid.GetNumberCols(), 20);
    EXPECT_EQ(grid.GetCellValue(5, 19), "none");
    EXPECT_TRUE(root_->isModified()) << "a playlist edit marks the layout";
    EXPECT_GT(shell_.marks, 0);
    // Shrinking to 10 also pulls the end, 16 until now, down to 10.
    enter(*playlist.box(PlayListGridFrame::LengthBox), "10");
    EXPECT_EQ(grid.GetNumberCols(), 10);
    EXPECT_EQ(playlist.box(PlayListGridFrame::EndBox)->GetValue(), "10");
    for (const char* refused : {"0", "abc", "5000"}) {
        enter(*playlist.box(PlayListGridFrame::LengthBox), refused);
        EXPECT_EQ(playlist.box(PlayListGridFrame::LengthBox)->GetValue(), "10") << refused;
        EXPECT_EQ(grid.GetNumberCols(), 10) << refused;
    }

    // Start and end keep start <= end.
    enter(*playlist.box(PlayListGridFrame::EndBox), "3");
    enter(*playlist.box(PlayListGridFrame::StartBox), "5");
    EXPECT_EQ(playlist.box(PlayListGridFrame::StartBox)->GetValue(), "1");
    EXPECT_EQ(sequencer_->getPlayListEnd(), 3);

    // "Set BPM" refuses 1000 and shows the old default; 140 reaches every event.
    playlist.box(PlayListGridFrame::BpmBox)->ChangeValue("1000");
    send(*playlist.FindWindow(PlayListGridFrame::SetBpmButton), wxEVT_BUTTON);
    EXPECT_EQ(playlist.box(PlayListGridFrame::BpmBox)->GetValue(), "120.000");
    playlist.box(PlayListGridFrame::BpmBox)->ChangeValue("140");
    send(*playlist.FindWindow(PlayListGridFrame::SetBpmButton), wxEVT_BUTTON);
    for (int column = 0; column < 10; ++column) EXPECT_EQ(grid.GetCellValue(16, column), "140");
    playlist.box(PlayListGridFrame::StepsBox)->ChangeValue("40");
    send(*playlist.FindWindow(PlayListGridFrame::SetStepsButton), wxEVT_BUTTON);
    EXPECT_EQ(playlist.box(PlayListGridFrame::StepsBox)->GetValue(), "32");

    // A tempo cell edited in the grid keeps two decimals and refuses 0.
    auto editCell = [&grid](int row, int column, const std::string& text) {
        grid.SetGridCursor(row, column);
        grid.EnableCellEditControl();
        ASSERT_TRUE(grid.IsCellEditControlShown());
        wxGridCellEditor* editor = grid.GetCellEditor(row, column);
        auto* box = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        editor->DecRef();
        ASSERT_NE(box, nullptr);
        box->SetValue(wxString::FromUTF8(text));
        grid.DisableCellEditControl();
    };
    // The tempo is kept to two decimals, so 133.337 becomes 133.34. A refused 0 leaves it as it
    // was.
    editCell(16, 2, "133.337");
    EXPECT_FLOAT_EQ(sequencer_->getPlayList()[2].bpm, 133.34f);
    EXPECT_EQ(grid.GetCellValue(16, 2), "133.34");
    editCell(16, 2, "0");
    EXPECT_FLOAT_EQ(sequencer_->getPlayList()[2].bpm, 133.34f);
    editCell(17, 2, "7");
    EXPECT_EQ(sequencer_->getPlayList()[2].steps, 7);
    // The step count takes only 1..32, so 33 keeps 7.
    editCell(17, 2, "33");
    EXPECT_EQ(sequencer_->getPlayList()[2].steps, 7);

    // Channel cells are choices of 1..64 and "none": 12 plays pattern index 11, "none" silences.
    grid.SetGridCursor(3, 1);
    grid.EnableCellEditControl();
    wxGridCellEditor* choiceEditor = grid.GetCellEditor(3, 1);
    auto* combo = dynamic_cast<wxComboBox*>(choiceEditor->GetControl());
    choiceEditor->DecRef();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 65u);
    EXPECT_EQ(combo->GetString(64), "none");
    // Entry 11, shown as "12", plays pattern index 11.
    combo->SetSelection(11);
    grid.DisableCellEditControl();
    EXPECT_EQ(sequencer_->getPlayList()[1].patterns[3], 11);
    EXPECT_EQ(grid.GetCellValue(3, 1), "12");
    // A value set directly on the grid also reaches the playlist through the table.
    grid.SetCellValue(3, 1, "none");
    EXPECT_EQ(sequencer_->getPlayList()[1].patterns[3], MidiSequencer::silentPattern);

    // Reset brings each event back to the defaults, which are now 140 BPM after Set BPM, and 32
    // steps.
    send(*playlist.FindWindow(PlayListGridFrame::ResetButton), wxEVT_BUTTON);
    EXPECT_EQ(grid.GetCellValue(17, 2), "32");
    EXPECT_EQ(grid.GetCellValue(16, 2), "140");
}

TEST_F(SequencerWindowTest, PlaylistShowsTheCurrentEventWhilePlayingAndNoneSilencesAChannel) {
    MidiSequencerGUI& editor = open();
    sequencer_->resizePlayList(4);
    // Four events at the highest tempo and one step each make every event last only a few blocks.
    ASSERT_TRUE(sequencer_->setDefaultBPM(999.0f));
    ASSERT_TRUE(sequencer_->setDefaultNumSteps(1));
    sequencer_->setStep(0, 0, 60, 100);
    send(child<wxButton>(editor, MidiSequencerGUI::EditPlayListButton), wxEVT_BUTTON);
    PlayListGridFrame& playlist = *editor.playListWindow();
    // Only event 1 gets a pattern, index 0, whose note 60 sits at step 0.
    playlist.grid()->SetCellValue(0, 0, "1");  // event 1: channel 1 plays pattern 1
    auto& mode = child<wxCheckBox>(editor, MidiSequencerGUI::PlaylistModeBox);
    mode.SetValue(true);
    send(mode, wxEVT_CHECKBOX, 1);
    tool(editor, MidiSequencerGUI::PlayTool);

    auto status = [&playlist] { return playlist.GetStatusBar()->GetStatusText(1).utf8_string(); };
    // Position runs 1 to 4 and wraps to 1. Each pass advances blocks, at most 100, until the
    // position changes.
    for (int expected : {1, 2, 3, 4, 1}) {
        const int before = sequencer_->getPlayListPosition();
        for (int block = 0; block < 100 && sequencer_->getPlayListPosition() == before; ++block)
            sequencer_->advanceBlock();
        ASSERT_EQ(sequencer_->getPlayListPosition(), expected);
        if (expected == 1) {
            // Event 1 plays the note on channel 1; the others are silent there.
            EXPECT_FALSE(sequencer_->getPatternEvents().empty());
        } else {
            EXPECT_TRUE(sequencer_->getPatternEvents().empty()) << expected;
        }
        const std::string want = "Current event: " + std::to_string(expected);
        // The status text is refreshed by the window's timer, so events are pumped until it shows
        // or the wait runs out.
        for (int wait = 0; wait < 200 && status() != want; ++wait) pumpEvents(10);
        EXPECT_EQ(status(), want);
    }
}

}  // namespace
}  // namespace sarnox::test
