// The playlist editor window: toolbar boxes, the grid of events and the current-event timer.
#include "editors/PlayListGridFrame.h"

#include "platform/WxText.h"

#include <string>
#include <utility>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "editors/MyGridCellAttrProvider.h"
#include "editors/PlayListGrid.h"
#include "midi/MidiSequencer.h"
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
    // Toolbar: labels above their boxes, buttons level with the boxes
    wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
    toolbar->SetToolBitmapSize(wxSize(20, 30));
    // A plain control holds them: a toolbar takes controls only.
    auto* panel = new wxControl(toolbar, wxID_ANY, wxDefaultPosition, wxSize(720, 48), wxBORDER_NONE);
    const PlayListTable texts(sequencer);
    auto addBox = [panel](int x, const std::string& label, int id, const std::string& text) {
        auto* caption = new wxStaticText(panel, wxID_ANY, wx(tr(label)), wxPoint(x, 0));
        caption->SetFont(caption->GetFont().Smaller());
        new wxTextCtrl(panel, id, wx(text), wxPoint(x, 15), wxSize(50, -1), wxTE_PROCESS_ENTER);
    };
    auto addButton = [panel](int x, const std::string& label, int id) {
        new wxButton(panel, id, wx(tr(label)), wxPoint(x, 15), wxSize(95, -1));
    };
    addBox(20, "PlayList Length", LengthBox, texts.lengthText());
    addBox(105, "PlayList Start", StartBox, texts.startText());
    addBox(190, "PlayList End", EndBox, texts.endText());
    addBox(275, "BPM", BpmBox, texts.defaultBpmText());
    addButton(335, "Set BPM", SetBpmButton);
    addBox(440, "Num Steps", StepsBox, texts.defaultStepsText());
    addButton(500, "Set Num Steps", SetStepsButton);
    addButton(615, "Reset Events", ResetButton);
    toolbar->AddControl(panel);
    toolbar->Realize();

    // Grid: the table (owned by the grid) with shaded odd rows; tempo cells
    // show and take two decimals
    grid_ = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    table_ = new PlayListGrid(sequencer, edited_);
    table_->SetAttrProvider(new MyGridCellAttrProvider);
    grid_->RegisterDataType(wxGRID_VALUE_FLOAT, new wxGridCellFloatRenderer(-1, 2), new wxGridCellFloatEditor(-1, 2));
    grid_->SetTable(table_, true, wxGrid::wxGridSelectCells);
    grid_->SetGridLineColour(wxColour(192, 192, 192));
    grid_->SetRowLabelSize(90);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);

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

PlayListGridFrame::~PlayListGridFrame() { timer_.Stop(); }

void PlayListGridFrame::close() {
    timer_.Stop();
    Destroy();
}

wxTextCtrl* PlayListGridFrame::box(ControlId id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

void PlayListGridFrame::changed() {
    grid_->ForceRefresh();
    if (edited_) edited_();
}

void PlayListGridFrame::onLength(wxCommandEvent&) {
    PlayListTable& table = table_->table();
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
    sequencer_.resetPlayListEvents();
    changed();
}

void PlayListGridFrame::onTimer(wxTimerEvent&) {
    SetStatusText(wxString::Format("Current event: %d", sequencer_.getPlayListPosition()), 1);
}

}  // namespace sarnox
