// The playlist editor window: toolbar boxes, the grid of events and the current-event timer.
#include "editors/PlayListGridFrame.h"

#include "platform/WxText.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "editors/MyGridCellAttrProvider.h"
#include "editors/PlayListGrid.h"
#include "editors/TextFieldWidth.h"
#include "midi/MidiSequencer.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

/// The frame style of the window it floats over: the sequencer window's,
/// which the shell chose.
long styleOf(wxWindow* parent) { return parent ? parent->GetWindowStyleFlag() : wxDEFAULT_FRAME_STYLE; }

}  // namespace

PlayListGridFrame::PlayListGridFrame(wxWindow* parent, MidiSequencer& sequencer, std::function<void()> edited)
    : wxFrame(parent, wxID_ANY, wx("Playlist for " + sequencer.getName()), wxDefaultPosition, wxSize(745, 500),
              styleOf(parent)),
      sequencer_(sequencer),
      edited_(std::move(edited)),
      timer_(this) {
    // Toolbar: labels above their boxes, buttons level with the boxes. A plain
    // control holds them (a toolbar takes controls only); its sizer gives each
    // box the width of the longest text it takes and each button its label's.
    wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
    toolbar->SetToolBitmapSize(wxSize(20, 30));
    auto* panel = new wxControl(toolbar, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    // A table over the same sequencer, used here only to read the boxes' first texts; the grid
    // gets its own table below.
    const PlayListTable texts(sequencer);
    std::vector<wxWindow*> captions;
    std::vector<wxWindow*> controls;
    std::vector<std::pair<wxTextCtrl*, wxString>> widestTexts;
    // Each box adds its caption and itself at the same index, so caption and box end up in the
    // same sizer column; the widest text is kept to size the box later.
    auto addBox = [&](const std::string& label, int id, const std::string& text, const std::string& widest) {
        auto* caption = new wxStaticText(panel, wxID_ANY, wx(tr(label)));
        caption->SetFont(caption->GetFont().Smaller());
        auto* box = new wxTextCtrl(panel, id, wx(text), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
        widestTexts.emplace_back(box, wx(widest));
        captions.push_back(caption);
        controls.push_back(box);
    };
    // A null caption makes the caption loop put an empty spacer above the button.
    auto addButton = [&](const std::string& label, int id) {
        captions.push_back(nullptr);
        controls.push_back(new wxButton(panel, id, wx(tr(label))));
    };
    // Count boxes are sized for the largest count they accept, the maximum written out in full.
    const std::string widestCount = std::to_string(MidiSequencer::maxPlayListSize);
    addBox("PlayList Length", LengthBox, texts.lengthText(), widestCount);
    addBox("PlayList Start", StartBox, texts.startText(), widestCount);
    addBox("PlayList End", EndBox, texts.endText(), widestCount);
    // Written with three decimals, as defaultBpmText formats the tempo, so the box fits its own
    // longest text.
    addBox("BPM", BpmBox, texts.defaultBpmText(), formatFixed(MidiSequencer::maxBpm, 3));
    addButton("Set BPM", SetBpmButton);
    addBox("Num Steps", StepsBox, texts.defaultStepsText(), std::to_string(MidiSequencer::maxSteps));
    addButton("Set Num Steps", SetStepsButton);
    addButton("Reset Events", ResetButton);
    // Two rows with one column per control (eight here). The flex grid fills row by row, so all
    // captions must be added before any control.
    auto* cells = new wxFlexGridSizer(2, static_cast<int>(controls.size()), 2, 10);
    for (wxWindow* caption : captions) {
        if (caption) cells->Add(caption, 0, wxALIGN_BOTTOM);
        else cells->AddSpacer(0);
    }
    for (wxWindow* control : controls) cells->Add(control, 0, wxEXPAND);
    auto* margin = new wxBoxSizer(wxHORIZONTAL);
    margin->Add(cells, 0, wxLEFT | wxRIGHT, 20);
    // The boxes are measured once they are on the toolbar.
    toolbar->AddControl(panel);
    for (const auto& [box, widest] : widestTexts) fitTextField(*box, {widest});
    // The fitted widths must be set before the sizer computes the panel's size.
    panel->SetSizerAndFit(margin);
    // Realize lays out the toolbar, so its best size now includes the panel.
    toolbar->Realize();
    // As wide as the toolbar, so that none of its controls is pushed out of sight.
    const int toolbarWidth = toolbar->GetBestSize().x;
    // Example: a 745-wide frame with a 729-wide client area and a 900-wide toolbar becomes 745 +
    // 900 − 729 = 916 wide, so the client area is exactly 900.
    if (GetClientSize().x < toolbarWidth) SetSize(GetSize().x + toolbarWidth - GetClientSize().x, GetSize().y);

    // Grid: the table (owned by the grid) with shaded odd rows; tempo cells
    // show and take two decimals
    grid_ = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    // The grid table gets its own copy of the callback.
    table_ = new PlayListGrid(sequencer, edited_);
    // The attribute provider goes on the table before the grid takes it.
    table_->SetAttrProvider(new MyGridCellAttrProvider);
    // The tempo row's type name is "double", which is the type registered here, so those cells get
    // the two-decimal renderer and editor.
    grid_->RegisterDataType(wxGRID_VALUE_FLOAT, new wxGridCellFloatRenderer(-1, 2), new wxGridCellFloatEditor(-1, 2));
    // Passing true makes the grid own and delete the table; table_ stays a non-owning pointer.
    grid_->SetTable(table_, true, wxGrid::wxGridSelectCells);
    grid_->SetGridLineColour(wxColour(192, 192, 192));
    grid_->SetRowLabelSize(90);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);

    // Field 1 is written by onTimer.
    CreateStatusBar(2);

    Bind(wxEVT_TEXT_ENTER, &PlayListGridFrame::onLength, this, LengthBox);
    Bind(wxEVT_TEXT_ENTER, &PlayListGridFrame::onStart, this, StartBox);
    Bind(wxEVT_TEXT_ENTER, &PlayListGridFrame::onEnd, this, EndBox);
    Bind(wxEVT_BUTTON, &PlayListGridFrame::onSetBpm, this, SetBpmButton);
    Bind(wxEVT_BUTTON, &PlayListGridFrame::onSetSteps, this, SetStepsButton);
    Bind(wxEVT_BUTTON, &PlayListGridFrame::onReset, this, ResetButton);
    Bind(wxEVT_TIMER, &PlayListGridFrame::onTimer, this, timer_.GetId());
    timer_.Start(timerPeriodMs);
}

// Stopping first means no tick reaches a frame that is being destroyed.
PlayListGridFrame::~PlayListGridFrame() { timer_.Stop(); }

void PlayListGridFrame::close() {
    timer_.Stop();
    // Destroy defers the deletion until pending events have been handled, so calling it from a
    // handler is allowed.
    Destroy();
}

// Null for ids of controls that are not text boxes; the handlers pass only box ids.
wxTextCtrl* PlayListGridFrame::box(ControlId id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

void PlayListGridFrame::changed() {
    // Every cell is read from the playlist, so a forced repaint shows the new values.
    grid_->ForceRefresh();
    if (edited_) edited_();
}

void PlayListGridFrame::onLength(wxCommandEvent&) {
    PlayListTable& table = table_->table();
    // The grid keeps its own column count and must be told of each change. Example: 8 columns and
    // "5" entered give a delete message at position 5 for 3 columns.
    const int before = table.columnCount();
    if (table.setLengthText(box(LengthBox)->GetValue().utf8_string())) {
        const int after = table.columnCount();
        if (after > before) {
            wxGridTableMessage appended(table_, wxGRIDTABLE_NOTIFY_COLS_APPENDED, after - before);
            grid_->ProcessTableMessage(appended);
        } else if (after < before) {
            wxGridTableMessage deleted(table_, wxGRIDTABLE_NOTIFY_COLS_DELETED, after, before - after);
            grid_->ProcessTableMessage(deleted);
        }
        changed();
    }
    // A resize may pull the start and end in.
    box(LengthBox)->ChangeValue(wx(table.lengthText()));
    box(StartBox)->ChangeValue(wx(table.startText()));
    box(EndBox)->ChangeValue(wx(table.endText()));
}

void PlayListGridFrame::onStart(wxCommandEvent&) {
    PlayListTable& table = table_->table();
    // A start past the end is refused, and the box then shows the old start again.
    if (table.setStartText(box(StartBox)->GetValue().utf8_string())) changed();
    box(StartBox)->ChangeValue(wx(table.startText()));
}

void PlayListGridFrame::onEnd(wxCommandEvent&) {
    PlayListTable& table = table_->table();
    if (table.setEndText(box(EndBox)->GetValue().utf8_string())) changed();
    box(EndBox)->ChangeValue(wx(table.endText()));
}

void PlayListGridFrame::onSetBpm(wxCommandEvent&) {
    PlayListTable& table = table_->table();
    // On success the box keeps the text as typed; only a refused value is replaced by the current
    // tempo.
    if (table.setDefaultBpmText(box(BpmBox)->GetValue().utf8_string()))
        changed();
    else
        box(BpmBox)->ChangeValue(wx(table.defaultBpmText()));
}

void PlayListGridFrame::onSetSteps(wxCommandEvent&) {
    PlayListTable& table = table_->table();
    if (table.setDefaultStepsText(box(StepsBox)->GetValue().utf8_string()))
        changed();
    else
        box(StepsBox)->ChangeValue(wx(table.defaultStepsText()));
}

void PlayListGridFrame::onReset(wxCommandEvent&) {
    // The sequencer resets the events itself; changed then repaints the grid and reports the edit.
    sequencer_.resetPlayListEvents();
    changed();
}

void PlayListGridFrame::onTimer(wxTimerEvent&) {
    // The position is read fresh on every tick, every timerPeriodMs.
    SetStatusText(wxString::Format("Current event: %d", sequencer_.getPlayListPosition()), 1);
}

}  // namespace sarnox
