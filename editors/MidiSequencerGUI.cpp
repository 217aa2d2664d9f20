// The step sequencer's window: toolbar tools and controls, the step grid, parameter refreshes and pattern files.
#include "editors/MidiSequencerGUI.h"

#include "platform/WxText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "editors/EditorShell.h"
#include "editors/SequencerCanvas.h"
#include "editors/TextFieldWidth.h"
#include "engine/Parameter.h"
#include "midi/MidiSequencer.h"
#include "platform/AppConfig.h"
#include "platform/FileDialogs.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

constexpr int toolWidth = 20;
constexpr int toolHeight = 25;

/// A tool image from the base directory's "images" folder; a missing or
/// unreadable file gives a blank image of the tool's size, so the tool stays.
/// An unreadable one is logged.
wxBitmap toolImage(const std::string& name) {
    // Trailing slashes are stripped, so a base of "dir//" still gives "dir/images/name".
    std::string base = AppConfig::instance().readString("/base_dir", "");
    while (!base.empty() && base.back() == '/') base.pop_back();
    const std::string path = base + "/images/" + name;
    // The GIF handler is added once, the first time any tool image is needed.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF)) wxImage::AddHandler(new wxGIFHandler);
    // A missing file gives the blank image with no log line; only a file that exists but fails to
    // load is logged.
    if (wxFileExists(wx(path))) {
        wxImage image;
        {
            // The toolkit would show its complaints in a box each; one line says it
            wxLogNull quiet;
            image.LoadFile(wx(path), wxBITMAP_TYPE_GIF);
        }
        if (image.IsOk()) return wxBitmap(image);
        logLine("Sequencer image not readable as a GIF image, shown blank: " + path);
    }
    // The blank image has an alpha channel set to 0 everywhere, so the tool shows as fully
    // transparent.
    wxImage blank(toolWidth, toolHeight);
    blank.SetAlpha();
    std::fill_n(blank.GetAlpha(), toolWidth * toolHeight, 0);
    return wxBitmap(blank);
}

/// Asks for a pattern file through the program's file dialogs, starting in
/// the folder "/gmsd_dir" remembers and remembering the chosen file's
/// folder. False on cancel, or when no dialogs are installed.
bool choosePatternFile(FileDialogKind kind, std::string& path) {
    FileDialogs* dialogs = FileDialogs::installed();
    // Without installed file dialogs, the result is the same as a cancel.
    if (!dialogs) return false;
    AppConfig& config = AppConfig::instance();
    std::vector<std::string> paths;
    // Only the first chosen path is used; an empty list or an empty first path counts as a cancel.
    if (!dialogs->chooseFiles(kind, tr("Select a file"), config.readString("/gmsd_dir", ""),
                              "Gizmol MidiSeq files (*.gmsd)|*.gmsd", paths) ||
        paths.empty() || paths.front().empty())
        return false;
    path = paths.front();
    // Stores the folder, not the file, so the next dialog opens where this file was.
    config.writeString("/gmsd_dir", std::filesystem::path(path).parent_path().string());
    return true;
}

// value starts at the fallback, which is returned when the module has no such parameter.
int parameterInt(const MidiSequencer& sequencer, int id, int fallback) {
    int value = fallback;
    if (Parameter* parameter = sequencer.getParameter(id)) parameter->getInt(value);
    return value;
}

bool parameterBool(const MidiSequencer& sequencer, int id) {
    bool value = false;
    if (Parameter* parameter = sequencer.getParameter(id)) parameter->getBool(value);
    return value;
}

/// A choice of the decimal numbers first..last, as wide as the widest needs.
wxChoice* numberChoice(wxWindow* parent, int id, int first, int last) {
    // Item i - first holds the number i, so for a range of 1..N the index is the number minus 1,
    // as the select calls below rely on.
    wxArrayString items;
    for (int i = first; i <= last; ++i) items.Add(wxString::Format("%d", i));
    return new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, items);
}

// A null choice or an index outside its items leaves the current selection as it was.
void select(wxChoice* choice, int index) {
    if (choice && index >= 0 && static_cast<unsigned>(index) < choice->GetCount()) choice->SetSelection(index);
}

}  // namespace

MidiSequencerGUI::MidiSequencerGUI(MidiSequencer& sequencer, const Geometry& rect)
    : ModuleEditor(sequencer, rect), sequencer_(sequencer) {
    wxFrame* frame = this->frame();
    // The size from the rectangle is used only when both sides are positive; otherwise the window
    // starts at 600 x 400.
    const bool sizeGiven = rect.w > 0.0f && rect.h > 0.0f;
    frame->SetSize(sizeGiven ? wxSize(static_cast<int>(std::lround(rect.w)), static_cast<int>(std::lround(rect.h)))
                             : wxSize(600, 400));

    buildToolbar();
    // A new window is as wide as its toolbar, so that no tool or control is
    // pushed out of sight.
    const int toolbarWidth = toolbar_->GetBestSize().x;
    // Only a new window is widened: a client width of 580 with a 700-wide toolbar makes the frame
    // 120 pixels wider.
    if (!sizeGiven && frame->GetClientSize().x < toolbarWidth)
        frame->SetSize(frame->GetSize().x + toolbarWidth - frame->GetClientSize().x, frame->GetSize().y);

    // Status bar
    frame->CreateStatusBar(2);
    // The welcome text goes in field 0 of the two status fields.
    frame->SetStatusText(wx(tr("Gizmol Midi Step Sequencer.")), 0);

    // The grid between two lines, stretching; the info label below it
    auto* gridPanel = new wxPanel(frame, wxID_ANY);
    auto* gridBox = new wxBoxSizer(wxVERTICAL);
    gridBox->Add(new wxStaticLine(gridPanel, wxID_ANY), 0, wxEXPAND);
    // Edits made on the grid call layoutEdited, which marks the module and the shown layout
    // modified.
    canvas_ = new SequencerCanvas(gridPanel, sequencer, [this] { layoutEdited(); });
    gridBox->Add(canvas_, 1, wxEXPAND | wxALL, 2);
    gridBox->Add(new wxStaticLine(gridPanel, wxID_ANY), 0, wxEXPAND);
    gridPanel->SetSizer(gridBox);
    auto* infoPanel = new wxPanel(frame, wxID_ANY);
    auto* infoBox = new wxBoxSizer(wxVERTICAL);
    infoLabel_ = new wxStaticText(infoPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL);
    infoBox->Add(infoLabel_, 0, wxEXPAND | wxTOP, 4);
    infoPanel->SetSizer(infoBox);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(gridPanel, 1, wxEXPAND);
    box->Add(infoPanel, 0, wxEXPAND);
    frame->SetSizer(box);
    frame->Layout();

    // Bindings are made after every control and tool exists.
    bindCommands();
    finishPlacement();
}

// playList_ is checked through get(), so a playlist window that was never opened needs no closing.
MidiSequencerGUI::~MidiSequencerGUI() {
    // The playlist window reads the module on its timer: it goes first.
    if (PlayListGridFrame* playList = playList_.get()) playList->close();
}

void MidiSequencerGUI::buildToolbar() {
    wxFrame* frame = this->frame();
    // The toolbar has to exist before the rest of buildToolbar, and the constructor reads its best
    // width right after.
    toolbar_ = frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    toolbar_->SetMargins(5, 5);
    toolbar_->SetToolBitmapSize(wxSize(toolWidth, toolHeight));

    // Images: "NewSheet.gif" is part of the set the folder holds, but no tool shows it
    toolImage("NewSheet.gif");
    const wxBitmap open = toolImage("Open.gif");
    const wxBitmap zoomIn = toolImage("MagnifyPlus.gif");
    const wxBitmap zoomOut = toolImage("MagnifyMinus.gif");
    const wxBitmap save = toolImage("Save.gif");
    // The play and stop images are kept as members so showPlayState can swap the play tool's
    // bitmap later.
    playImage_ = toolImage("VCRPlay.gif");
    stopImage_ = toolImage("VCRStop.gif");

    toolbar_->AddTool(OpenTool, wx(tr("Open")), open, wx(tr("Open")), wxITEM_NORMAL);
    toolbar_->SetToolLongHelp(OpenTool, wx(tr("Open an existing Sequencer pattern")));
    toolbar_->AddTool(SaveTool, wx(tr("Save")), save, wx(tr("Save")), wxITEM_NORMAL);
    toolbar_->SetToolLongHelp(SaveTool, wx(tr("Save Sequencer pattern")));
    toolbar_->AddSeparator();
    toolbar_->AddTool(ZoomInTool, wx(tr("Zoom in")), zoomIn, wx(tr("Zoom in")), wxITEM_NORMAL);
    toolbar_->SetToolLongHelp(ZoomInTool, wx(tr("Zoom in")));
    toolbar_->AddTool(ZoomOutTool, wx(tr("Zoom out")), zoomOut, wx(tr("Zoom out")), wxITEM_NORMAL);
    toolbar_->SetToolLongHelp(ZoomOutTool, wx(tr("Zoom out")));
    toolbar_->AddSeparator();
    // The play tool starts with the stop image while the module is already playing.
    toolbar_->AddTool(PlayTool, wx(tr("Toggles play")), sequencer_.isPlaying() ? stopImage_ : playImage_,
                      wx(tr("Toggles play")), wxITEM_NORMAL);
    toolbar_->SetToolLongHelp(PlayTool, wx(tr("Activates / deactivates MIDI sequencing")));
    toolbar_->AddSeparator();

    // Controls: each parameter's name above its control, in a plain control
    // (a toolbar takes controls only) whose sizer gives every control the
    // width its text needs. "Playlist Mode" sits above "Edit PlayList", so
    // that the whole row fits the window's width beside the tools.
    auto* panel = new wxControl(toolbar_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // A missing parameter gives an empty label; labels use a smaller font than the controls below
    // them.
    auto label = [panel](int id, const MidiSequencer& sequencer) {
        Parameter* parameter = sequencer.getParameter(id);
        auto* text = new wxStaticText(panel, wxID_ANY, parameter ? wx(parameter->getName()) : wxString());
        text->SetFont(text->GetFont().Smaller());
        return text;
    };
    // Each column puts its top widget 2 pixels above a bottom one stretched to the column's width,
    // with 10 pixels before the next column.
    auto column = [row](wxWindow* above, wxWindow* below) {
        auto* cells = new wxBoxSizer(wxVERTICAL);
        cells->Add(above, 0, wxBOTTOM, 2);
        cells->Add(below, 0, wxEXPAND);
        row->Add(cells, 0, wxRIGHT, 10);
    };
    std::string bpmText;
    // The box starts with the parameter's own string form of the tempo.
    if (Parameter* bpm = sequencer_.getParameter(MidiSequencer::BpmParameter)) bpm->getString(bpmText);
    wxStaticText* bpmLabel = label(MidiSequencer::BpmParameter, sequencer_);
    bpmBox_ = new wxTextCtrl(panel, BpmBox, wx(bpmText), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    column(bpmLabel, bpmBox_);
    wxStaticText* stepsLabel = label(MidiSequencer::StepsParameter, sequencer_);
    stepsChoice_ = numberChoice(panel, StepsChoice, 1, MidiSequencer::maxSteps);
    column(stepsLabel, stepsChoice_);
    wxStaticText* channelLabel = label(MidiSequencer::ChannelParameter, sequencer_);
    channelChoice_ = numberChoice(panel, ChannelChoice, 1, MidiSequencer::channelCount);
    column(channelLabel, channelChoice_);
    wxStaticText* sequenceLabel = label(MidiSequencer::SequenceParameter, sequencer_);
    sequenceChoice_ = numberChoice(panel, SequenceChoice, 1, MidiSequencer::userPatternCount);
    column(sequenceLabel, sequenceChoice_);
    Parameter* mode = sequencer_.getParameter(MidiSequencer::PlaylistModeParameter);
    playlistModeBox_ = new wxCheckBox(panel, PlaylistModeBox, mode ? wx(mode->getName()) : wxString());
    column(playlistModeBox_, new wxButton(panel, EditPlayListButton, wx(tr("Edit PlayList"))));
    // The box is measured once it is on the toolbar, wide enough for any
    // tempo it takes (the highest as wide as any).
    toolbar_->AddControl(panel);
    fitTextField(*bpmBox_, {wx(formatFixed(MidiSequencer::maxBpm, 3))});
    panel->SetSizerAndFit(row);
    toolbar_->Realize();

    // If the steps parameter is missing, 32 is shown; the value is clamped to 1..maxSteps and the
    // index is the count minus 1.
    select(stepsChoice_,
           std::clamp(parameterInt(sequencer_, MidiSequencer::StepsParameter, 32), 1, MidiSequencer::maxSteps) - 1);
    select(channelChoice_, shownChannel() - 1);
    select(sequenceChoice_, shownSequence() - 1);
    const bool playlist = parameterBool(sequencer_, MidiSequencer::PlaylistModeParameter);
    playlistModeBox_->SetValue(playlist);
    // The controls start enabled or disabled to match the stored playlist mode.
    enableForPlaylistMode(playlist);
}

void MidiSequencerGUI::bindCommands() {
    wxFrame* frame = this->frame();
    // Every handler is bound on the frame and filtered by id, so each control or tool reaches only
    // its own handler.
    frame->Bind(wxEVT_TEXT_ENTER, &MidiSequencerGUI::onBpm, this, BpmBox);
    frame->Bind(wxEVT_CHOICE, &MidiSequencerGUI::onSequence, this, SequenceChoice);
    frame->Bind(wxEVT_CHOICE, &MidiSequencerGUI::onSteps, this, StepsChoice);
    frame->Bind(wxEVT_CHOICE, &MidiSequencerGUI::onChannel, this, ChannelChoice);
    frame->Bind(wxEVT_CHECKBOX, &MidiSequencerGUI::onPlaylistMode, this, PlaylistModeBox);
    frame->Bind(wxEVT_BUTTON, &MidiSequencerGUI::onEditPlayList, this, EditPlayListButton);
    frame->Bind(wxEVT_TOOL, &MidiSequencerGUI::onOpen, this, OpenTool);
    frame->Bind(wxEVT_TOOL, &MidiSequencerGUI::onSave, this, SaveTool);
    // The range form binds every id from ZoomInTool to ZoomOutTool; onZoom tells the two apart by
    // id.
    frame->Bind(wxEVT_TOOL, &MidiSequencerGUI::onZoom, this, ZoomInTool, ZoomOutTool);
    frame->Bind(wxEVT_TOOL, &MidiSequencerGUI::onPlay, this, PlayTool);
}

// The shown channel is 1-based and clamped, so a stored 0 shows as channel 1.
int MidiSequencerGUI::shownChannel() const {
    return std::clamp(parameterInt(sequencer_, MidiSequencer::ChannelParameter, 1), 1, MidiSequencer::channelCount);
}

int MidiSequencerGUI::shownSequence() const {
    return std::clamp(parameterInt(sequencer_, MidiSequencer::SequenceParameter, 1), 1,
                      MidiSequencer::userPatternCount);
}

void MidiSequencerGUI::followChannelPattern(bool notify) {
    // The silent pattern is never shown: a channel playing it shows pattern 64.
    const int pattern =
        std::clamp(sequencer_.getSeqPlaying(shownChannel() - 1) + 1, 1, MidiSequencer::userPatternCount);
    if (Parameter* sequence = sequencer_.getParameter(MidiSequencer::SequenceParameter)) {
        // A user action reports a user edit; a refresh from elsewhere only tells the module, which
        // avoids treating it as the user's change.
        sequence->setInt(pattern);
        if (notify) notifyUserEdit(*sequence);
        else sequencer_.notifyParameterChanged(MidiSequencer::SequenceParameter);
    }
    select(sequenceChoice_, pattern - 1);
    if (canvas_) canvas_->Refresh(false);
}

// In playlist mode the tempo, steps and channel are locked, while the pattern choice and the
// playlist button stay usable.
void MidiSequencerGUI::enableForPlaylistMode(bool playlist) {
    bpmBox_->Enable(!playlist);
    stepsChoice_->Enable(!playlist);
    channelChoice_->Enable(!playlist);
}

void MidiSequencerGUI::showPlayState(bool playing) {
    toolbar_->SetToolNormalBitmap(PlayTool, playing ? stopImage_ : playImage_);
    // Realize is needed again for the toolbar to show the changed bitmap.
    toolbar_->Realize();
}

void MidiSequencerGUI::updateZoomTools() {
    // Each zoom tool is enabled only while the grid can still zoom that way.
    toolbar_->EnableTool(ZoomInTool, canvas_->geometry().canZoomIn());
    toolbar_->EnableTool(ZoomOutTool, canvas_->geometry().canZoomOut());
}

void MidiSequencerGUI::layoutEdited() {
    // The module's own edits (steps, pattern files, playlist) mark it
    // modified, and with it the layout holding it.
    sequencer_.setModified(true);
    // The shell marks whichever layout it currently shows.
    EditorShell::current().markShownLayoutModified();
}

// ---------------------------------------------------------------------------
// Values from elsewhere

void MidiSequencerGUI::refreshParameter(int id) {
    // ChangeValue, SetSelection and SetValue do not send command events, so these refreshes do not
    // loop back into the handlers below.
    switch (id) {
    case MidiSequencer::BpmParameter: {
        std::string text;
        if (Parameter* bpm = sequencer_.getParameter(id)) bpm->getString(text);
        bpmBox_->ChangeValue(wx(text));
        break;
    }
    case MidiSequencer::SequenceParameter: {
        const int pattern = shownSequence();
        // A new pattern number also becomes the pattern the shown channel plays (0-based, hence
        // the minus 1).
        sequencer_.setSeqPlaying(shownChannel() - 1, pattern - 1);
        select(sequenceChoice_, pattern - 1);
        canvas_->Refresh(false);
        break;
    }
    case MidiSequencer::StepsParameter:
        // The steps choice follows what the grid shows rather than reading the parameter again.
        select(stepsChoice_, canvas_->shownSteps() - 1);
        canvas_->Refresh(false);
        break;
    case MidiSequencer::ChannelParameter:
        select(channelChoice_, shownChannel() - 1);
        // A channel change from elsewhere makes the pattern choice follow that channel without
        // reporting a user edit.
        followChannelPattern(false);
        break;
    case MidiSequencer::PlaylistModeParameter: {
        const bool playlist = parameterBool(sequencer_, id);
        playlistModeBox_->SetValue(playlist);
        enableForPlaylistMode(playlist);
        break;
    }
    case MidiSequencer::PlayingParameter:
        showPlayState(sequencer_.isPlaying());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Commands

void MidiSequencerGUI::onBpm(wxCommandEvent&) {
    Parameter* bpm = sequencer_.getParameter(MidiSequencer::BpmParameter);
    if (!bpm) return;
    // Only a number within the parameter's range is taken; anything else
    // shows the current tempo again.
    const std::optional<double> value = parseDouble(bpmBox_->GetValue().utf8_string());
    if (value && *value >= bpm->getMin() && *value <= bpm->getMax()) {
        bpm->setFloat(static_cast<float>(*value));
        notifyUserEdit(*bpm);
    }
    // The box is always rewritten from the parameter, so accepted input appears in the parameter's
    // own format.
    std::string text;
    bpm->getString(text);
    bpmBox_->ChangeValue(wx(text));
}

void MidiSequencerGUI::onSequence(wxCommandEvent& event) {
    // The selection index is 0-based; a selection of -1 (none) clamps to pattern 1.
    const int pattern = std::clamp(event.GetSelection() + 1, 1, MidiSequencer::userPatternCount);
    if (Parameter* sequence = sequencer_.getParameter(MidiSequencer::SequenceParameter)) {
        sequence->setInt(pattern);
        notifyUserEdit(*sequence);
    }
    // The shown channel is switched to the chosen pattern as well, so the grid and playback agree.
    sequencer_.setSeqPlaying(shownChannel() - 1, pattern - 1);
    canvas_->Refresh(false);
}

void MidiSequencerGUI::onSteps(wxCommandEvent& event) {
    if (Parameter* steps = sequencer_.getParameter(MidiSequencer::StepsParameter)) {
        // The choice index plus 1 is the step count, for example index 15 gives 16 steps.
        steps->setInt(std::clamp(event.GetSelection() + 1, 1, MidiSequencer::maxSteps));
        notifyUserEdit(*steps);
    }
    canvas_->Refresh(false);
}

void MidiSequencerGUI::onChannel(wxCommandEvent& event) {
    if (Parameter* channel = sequencer_.getParameter(MidiSequencer::ChannelParameter)) {
        channel->setInt(std::clamp(event.GetSelection() + 1, 1, MidiSequencer::channelCount));
        notifyUserEdit(*channel);
    }
    // The pattern choice follows the new channel's playing pattern and reports it as a user edit.
    followChannelPattern(true);
}

void MidiSequencerGUI::onPlaylistMode(wxCommandEvent& event) {
    const bool playlist = event.IsChecked();
    if (Parameter* mode = sequencer_.getParameter(MidiSequencer::PlaylistModeParameter)) {
        mode->setBool(playlist);
        notifyUserEdit(*mode);
    }
    enableForPlaylistMode(playlist);
}

void MidiSequencerGUI::onEditPlayList(wxCommandEvent&) {
    // The playlist window is made once, as a child of the editor's frame, and reused; later clicks
    // only show it and bring it to the front.
    if (!playList_) playList_ = new PlayListGridFrame(frame(), sequencer_, [this] { layoutEdited(); });
    playList_->Show();
    playList_->Raise();
}

void MidiSequencerGUI::onOpen(wxCommandEvent&) {
    std::string path;
    if (!choosePatternFile(FileDialogKind::Open, path)) return;
    // If loading fails, nothing is followed or marked, but the grid is still repainted.
    if (sequencer_.loadPattern(path)) {
        // The file brings the channels' patterns: the grid shows the shown channel's.
        followChannelPattern(true);
        layoutEdited();
    }
    canvas_->Refresh(false);
}

void MidiSequencerGUI::onSave(wxCommandEvent&) {
    std::string path;
    // Saving writes the file only; it does not mark the module or the layout modified.
    if (choosePatternFile(FileDialogKind::Save, path)) sequencer_.savePattern(path);
}

void MidiSequencerGUI::onZoom(wxCommandEvent& event) {
    const StepGridGeometry& geometry = canvas_->geometry();
    // A zoom step is applied only within the grid's limits; the tools are re-enabled afterwards
    // either way.
    if (event.GetId() == ZoomInTool && geometry.canZoomIn())
        canvas_->setZoom(geometry.zoom() + StepGridGeometry::zoomStep);
    else if (event.GetId() == ZoomOutTool && geometry.canZoomOut())
        canvas_->setZoom(geometry.zoom() - StepGridGeometry::zoomStep);
    updateZoomTools();
}

// togglePlaying returns the new play state, which picks the tool's image directly.
void MidiSequencerGUI::onPlay(wxCommandEvent&) { showPlayState(sequencer_.togglePlaying()); }

}  // namespace sarnox
