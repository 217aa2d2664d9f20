// PreferencesDialog: building the property grid from the entries and noting what the user changed.
#include "app/PreferencesDialog.h"

#include "platform/WxText.h"

#include <algorithm>

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "platform/Translation.h"

namespace sarnox {

PreferencesDialog::PreferencesDialog(wxWindow* parent, const PreferenceValues& values)
    : wxDialog(parent, wxID_ANY, T("Preferences"), wxDefaultPosition, wxSize(400, 500),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox") {
    grid_ = new wxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER);
    const std::vector<PreferenceEntry>& entries = preferenceEntries();
    for (std::size_t i = 0; i < preferenceCount; ++i) {
        const PreferenceEntry& entry = entries[i];
        // Entries whose translated flag is false show their label as written.
        const wxString label = entry.translated ? T(entry.label) : wxString::FromUTF8(entry.label);
        wxPGProperty* property = nullptr;
        switch (entry.kind) {
            case PreferenceKind::Choice: {
                wxArrayString choices;
                for (const std::string& choice : entry.choices) choices.Add(wx(choice));
                // The shown choice is found by its text, and a value in no list selects the first
                // choice; every otherChoice that readPreferences can give is one of its entry's
                // choices.
                auto shown = std::find(entry.choices.begin(), entry.choices.end(), values[i]);
                const int index = shown == entry.choices.end() ? 0 : static_cast<int>(shown - entry.choices.begin());
                // With no values array the enumeration's values are the indexes; the property's
                // name is the configuration key.
                property = new wxEnumProperty(label, entry.key, choices, wxArrayInt(), index);
                break;
            }
            case PreferenceKind::Folder:
                property = new wxDirProperty(label, entry.key, wx(values[i]));
                property->SetAttribute(wxPG_DIALOG_TITLE, T("Select your VST plugins directory"));
                break;
            case PreferenceKind::Switch:
                // A switch is ticked only for exactly "1", as readPreferences writes it.
                property = new wxBoolProperty(label, entry.key, values[i] == "1");
                property->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
                break;
        }
        // properties_ keeps each property at its entry's index, which onPropertyChanged and
        // valueOf use to map a property back to its entry.
        properties_[i] = grid_->Append(property);
    }
    grid_->Bind(wxEVT_PG_CHANGED, &PreferencesDialog::onPropertyChanged, this);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, 4);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 4);
    SetSizer(sizer);

    // The sheet keeps its splitter in the middle: the dialog is wide enough
    // that the left half shows the longest label whole, with a scroll bar
    // beside the rows, and never narrower than 400.
    grid_->SetSplitterLeft();
    // After SetSplitterLeft the splitter sits just past the longest label, so its position is the
    // label column's width: 150 gives 2×150 + 17 for a scroll bar + 8 for the sizer borders + 16 =
    // 341, raised to 400, while 220 gives 481.
    const int labelColumn = grid_->GetSplitterPosition();
    // A metric the system cannot report comes back negative, hence the floor of 0.
    const int scrollBar = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid_));
    SetSize(wxSize(std::max(400, 2 * labelColumn + scrollBar + 2 * 4 + 16), 500));
    // Passing true keeps the splitter centred when the user resizes the dialog too.
    grid_->CenterSplitter(true);
}

void PreferencesDialog::onPropertyChanged(wxPropertyGridEvent& event) {
    // Skip lets the grid's own handling of the event go on.
    event.Skip();
    auto found = std::find(properties_.begin(), properties_.end(), event.GetProperty());
    // A property that is not one of the entries is ignored; the set holds an entry once, and an
    // entry changed back to its old value still counts as changed.
    if (found != properties_.end()) changed_.insert(static_cast<std::size_t>(found - properties_.begin()));
}

std::string PreferencesDialog::valueOf(std::size_t index) const {
    wxPGProperty* property = properties_[index];
    // A switch is read as a bool to give "1" or "0"; a choice gives its label text and the folder
    // its path.
    if (preferenceEntries()[index].kind == PreferenceKind::Switch) return property->GetValue().GetBool() ? "1" : "0";
    return property->GetValueAsString().utf8_string();
}

PreferenceChanges PreferencesDialog::changes() const {
    PreferenceChanges result;
    // Values are read when changes() is called, so after several edits of an entry only the last
    // is returned.
    for (std::size_t index : changed_) result[index] = valueOf(index);
    return result;
}

}  // namespace sarnox
