// The modal "Group Properties" dialog: a group's channel counts, name, author and version.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <wx/dialog.h>

class wxSpinCtrl;
class wxTextCtrl;

namespace sarnox {

class GizmolGroup;

/// Shows a group's channel counts (inputs and outputs of each kind), name,
/// author and version and collects new values; it changes nothing in the
/// group. A group without any channel is proposed 2 sample inputs, 1 MIDI
/// input, 2 sample outputs and 1 MIDI output. The counts are disabled for the
/// layout's root group (it has no parent). Ok (5100) stores the version and
/// ends the modal loop with 5100; Cancel (5101) ends it with 5101.
/// GUI thread only.
class GroupConfigDialog : public wxDialog {
public:
    static constexpr int kOkId = 5100;
    static constexpr int kCancelId = 5101;

    GroupConfigDialog(wxWindow* parent, GizmolGroup& group);

    /// The counts shown, in the order sample, MIDI, frequency, magnitude
    /// inputs, then the same four outputs.
    std::array<int, 8> getIOCounts() const;
    /// The Author field's text.
    std::string getAuthor() const;
    /// The Name field's text.
    std::string getName() const;
    /// The version stored by Ok (meaningful only after Ok).
    void getVersion(std::uint16_t& major, std::uint16_t& minor) const;

    /// The count spin controls in getIOCounts' order, the Author and Name
    /// fields and the version spins: for tests, which set them and send the
    /// button events.
    wxSpinCtrl* countControl(int index) const { return counts_[static_cast<std::size_t>(index)]; }
    wxTextCtrl* authorControl() const { return author_; }
    wxTextCtrl* nameControl() const { return name_; }
    wxSpinCtrl* majorControl() const { return major_; }
    wxSpinCtrl* minorControl() const { return minor_; }

    /// The group's channel counts in getIOCounts' order.
    static std::array<int, 8> countConnectors(const GizmolGroup& group);

private:
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    std::uint16_t versionMajor_ = 0;
    std::uint16_t versionMinor_ = 0;
    GizmolGroup& group_;
    std::array<wxSpinCtrl*, 8> counts_{};
    wxTextCtrl* author_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxSpinCtrl* major_ = nullptr;
    wxSpinCtrl* minor_ = nullptr;
};

}  // namespace sarnox
