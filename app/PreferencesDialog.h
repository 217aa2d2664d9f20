// PreferencesDialog: the modal property grid in which the user edits the program-wide settings.
#pragma once

#include <set>

#include <wx/dialog.h>

#include "app/Preferences.h"

class wxPGProperty;
class wxPropertyGrid;
class wxPropertyGridEvent;

namespace sarnox {

/// The dialog titled "Preferences" (window name "dialogBox", 400 x 500): a
/// property grid with the twelve entries of preferenceEntries in their order
/// and OK and Cancel buttons. Choices are enumerations, switches booleans,
/// and the plug-in folder a folder entry whose chooser is titled "Select
/// your VST plugins directory". An entry counts as changed once the grid's
/// change event named it; nothing is applied while the dialog is open.
/// GUI thread only.
class PreferencesDialog : public wxDialog {
public:
    /// Shows values (readPreferences) in the grid; parent may be null.
    PreferencesDialog(wxWindow* parent, const PreferenceValues& values);

    /// The entries the grid's change event named, with their values now (to
    /// be applied when ShowModal answered wxID_OK).
    PreferenceChanges changes() const;

    wxPropertyGrid* getGrid() const { return grid_; }
    /// The property of the entry at that place.
    wxPGProperty* propertyAt(std::size_t index) const { return properties_[index]; }

    /// The grid's change event: notes the entry as changed.
    void onPropertyChanged(wxPropertyGridEvent& event);

private:
    /// The entry's value in the form of PreferenceValues.
    std::string valueOf(std::size_t index) const;

    wxPropertyGrid* grid_ = nullptr;
    std::array<wxPGProperty*, preferenceCount> properties_{};
    std::set<std::size_t> changed_;
};

}  // namespace sarnox
