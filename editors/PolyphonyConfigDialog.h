// The modal "Polyphonic Adapter" dialog: voice count, note protection, stealing priority and retrigger.
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxSpinEvent;

namespace sarnox {

class Gizmol;

/// Collects the settings of a polyphony adapter for a module: a plain module
/// is proposed a new adapter (12 voices, "None", "Arbitrary", no retrigger),
/// an adapter (PolyphonicGizmol) shows its own settings and can be turned
/// back into its plain module ("UnPolyphonize", enabled only for an
/// adapter). It changes neither the module nor the adapter.
///
/// The Retrigger box starts disabled; once the voice count is changed it is
/// enabled exactly while the count is 1. Disabling it keeps its check mark,
/// and getRetrigger reports the mark either way.
///
/// Ok (5100), Cancel (5101) and "UnPolyphonize" (1000) each set their id as
/// the return code and end the modal loop (hide the dialog when not modal).
/// After 5100 the caller reads the getters. GUI thread only.
class PolyphonyConfigDialog : public wxDialog {
public:
    static constexpr int kOkId = 5100;
    static constexpr int kCancelId = 5101;
    static constexpr int kUnpolyphonizeId = 1000;
    /// The voice count's spin control. The toolkit takes ids below 32767 only.
    static constexpr int kVoicesId = 6000;

    PolyphonyConfigDialog(wxWindow* parent, Gizmol& module);

    /// The voice count (1 to 50).
    int getVoices() const;
    /// The note protection's index (NoteProtection's value).
    int getNoteProtection() const;
    /// The stealing priority's index (StealingPriority's value).
    int getStealingPriority() const;
    /// Whether the Retrigger box is checked, enabled or not.
    bool getRetrigger() const;

    /// The controls, for tests, which set them and send the events.
    wxSpinCtrl* voicesControl() const { return voices_; }
    wxChoice* noteProtectionControl() const { return noteProtection_; }
    wxChoice* stealingPriorityControl() const { return stealingPriority_; }
    wxCheckBox* retriggerControl() const { return retrigger_; }
    wxButton* unpolyphonizeButton() const { return unpolyphonize_; }

    /// A spin update of the voice count: Retrigger is enabled when it is 1.
    void onVoicesChanged(wxSpinEvent& event);

private:
    void onEnd(wxCommandEvent& event);

    wxSpinCtrl* voices_ = nullptr;
    wxChoice* noteProtection_ = nullptr;
    wxChoice* stealingPriority_ = nullptr;
    wxCheckBox* retrigger_ = nullptr;
    wxButton* unpolyphonize_ = nullptr;
};

}  // namespace sarnox
