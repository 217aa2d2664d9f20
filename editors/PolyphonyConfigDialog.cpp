// The polyphony dialog: building it from a module or an adapter and reading the answers.
#include "editors/PolyphonyConfigDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "engine/PolyphonicGizmol.h"

namespace sarnox {

namespace {

// Looks up the UTF-8 text in the current translation catalogue.
wxString polyphonyText(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

}  // namespace

PolyphonyConfigDialog::PolyphonyConfigDialog(wxWindow* parent, Gizmol& module)
    : wxDialog(parent, wxID_ANY, polyphonyText("Polyphonic Adapter"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    // One column with 5-pixel gaps; growable row 0 and column 0 give extra room to the settings
    // grid.
    auto* outer = new wxFlexGridSizer(1, 5, 5);
    outer->AddGrowableCol(0);
    outer->AddGrowableRow(0);

    unpolyphonize_ = new wxButton(this, kUnpolyphonizeId, polyphonyText("UnPolyphonize"));
    auto* cancel = new wxButton(this, kCancelId, polyphonyText("Cancel"));
    auto* ok = new wxButton(this, kOkId, polyphonyText("Ok"));
    // Being the default button, Ok responds to Enter.
    ok->SetDefault();

    // A plain module is proposed a new adapter; an adapter shows its own settings.
    int voices = 12;
    int protection = static_cast<int>(NoteProtection::None);
    int priority = static_cast<int>(StealingPriority::Arbitrary);
    bool retrigger = false;
    if (auto* adapter = dynamic_cast<PolyphonicGizmol*>(&module)) {
        voices = static_cast<int>(adapter->getVoiceCount());
        protection = static_cast<int>(adapter->getNoteProtection());
        priority = static_cast<int>(adapter->getStealingPriority());
        retrigger = adapter->getRetrigger();
    } else {
        // Only an existing adapter can be unpolyphonized, so the button is unavailable for a plain
        // module.
        unpolyphonize_->Disable();
    }

    voices_ = new wxSpinCtrl(this, kVoicesId, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                             PolyphonicGizmol::kMinVoiceCount, PolyphonicGizmol::kMaxVoiceCount);
    voices_->SetValue(voices);

    // The choices' texts are shown as they stand.
    wxArrayString protections;
    for (const char* text : {"None", "All", "Lowest", "Highest"}) protections.Add(wxString::FromUTF8(text));
    noteProtection_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, protections);
    // The selection index is the enum's integer value, so the texts must follow the enum's order,
    // "None" at 0.
    noteProtection_->SetSelection(protection);
    wxArrayString priorities;
    for (const char* text : {"Arbitrary", "Quietest", "Closest to new", "Oldest", "Newest"})
        priorities.Add(wxString::FromUTF8(text));
    stealingPriority_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, priorities);
    stealingPriority_->SetSelection(priority);
    retrigger_ = new wxCheckBox(this, wxID_ANY, wxEmptyString);
    retrigger_->SetValue(retrigger);
    // Whatever the voice count, the box starts disabled; only onVoicesChanged enables it.
    retrigger_->Disable();

    auto* grid = new wxFlexGridSizer(2, 5, 5);
    // Each row adds a right-aligned label, then its control, filling both columns of the grid.
    auto row = [&](const char* label, wxWindow* control, int flags) {
        grid->Add(new wxStaticText(this, wxID_ANY, polyphonyText(label)), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 0, flags);
    };
    const int field = wxEXPAND | wxALIGN_CENTER_VERTICAL;
    row("Number of voices : ", voices_, field);
    row("Note protection  : ", noteProtection_, field);
    row("Stealing priority : ", stealingPriority_, field);
    row("Retrigger : ", retrigger_, wxALIGN_CENTER);

    outer->Add(grid, 1, wxALIGN_CENTER | wxALL, 5);
    outer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Left to right: UnPolyphonize, Cancel, Ok, sharing the row's width equally.
    for (wxButton* button : {unpolyphonize_, cancel, ok}) buttons->Add(button, 1, wxEXPAND | wxALL, 5);
    outer->Add(buttons, 1, wxALIGN_CENTER | wxALL, 5);

    SetAutoLayout(true);
    SetSizer(outer);
    // Fit sizes the dialog to its content before it is centred.
    outer->Fit(this);
    Centre(wxBOTH);

    // The three buttons share one handler; the button's id becomes the dialog's result.
    Bind(wxEVT_BUTTON, &PolyphonyConfigDialog::onEnd, this, kOkId);
    Bind(wxEVT_BUTTON, &PolyphonyConfigDialog::onEnd, this, kCancelId);
    Bind(wxEVT_BUTTON, &PolyphonyConfigDialog::onEnd, this, kUnpolyphonizeId);
    Bind(wxEVT_SPINCTRL, &PolyphonyConfigDialog::onVoicesChanged, this, kVoicesId);
}

int PolyphonyConfigDialog::getVoices() const { return voices_->GetValue(); }

// An index into the protection list; callers turn it back into NoteProtection by the same
// ordering.
int PolyphonyConfigDialog::getNoteProtection() const { return noteProtection_->GetSelection(); }

int PolyphonyConfigDialog::getStealingPriority() const { return stealingPriority_->GetSelection(); }

bool PolyphonyConfigDialog::getRetrigger() const { return retrigger_->GetValue(); }

void PolyphonyConfigDialog::onVoicesChanged(wxSpinEvent& event) {
    // Only the voices spin control may toggle retrigger.
    if (event.GetId() != kVoicesId) return;
    // Retrigger means something only for a single voice; the mark stays either way.
    retrigger_->Enable(voices_->GetValue() == 1);
}

void PolyphonyConfigDialog::onEnd(wxCommandEvent& event) {
    const int id = event.GetId();
    // The code is set in both cases, so a modeless caller can also read it after the dialog hides.
    // Example: Cancel yields kCancelId.
    SetReturnCode(id);
    if (IsModal()) {
        EndModal(id);
    } else {
        Hide();
    }
}

}  // namespace sarnox
