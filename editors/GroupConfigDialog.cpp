// The group properties dialog: building it from a group and reading the answers.
#include "editors/GroupConfigDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "engine/ChannelInfo.h"
#include "engine/GizmolGroup.h"

namespace sarnox {

namespace {

// Looks up a UTF-8 literal in the wxWidgets translation catalogs; wxGetTranslation returns the
// text itself when no translation exists.
wxString groupText(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

// Creates a spin control limited to 0 to 50, then sets the given value.
wxSpinCtrl* spin(wxWindow* parent, int value) {
    auto* control = new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(15, -1),
                                   wxSP_ARROW_KEYS, 0, 50, 0);
    // The requested width is far below what the entry and its buttons take:
    // without a floor the toolkit cuts the number and the buttons off.
    control->SetMinSize(control->GetSizeFromTextSize(control->GetTextExtent("50").x));
    control->SetValue(value);
    return control;
}

}  // namespace

// Counts channels by kind: inputs go into slots 0 to 3 and outputs into slots 4 to 7, each in the
// order samples, MIDI, frequencies, magnitudes. For example, two sample inputs and one MIDI output
// give 2,0,0,0,0,1,0,0.
std::array<int, 8> GroupConfigDialog::countConnectors(const GizmolGroup& group) {
    std::array<int, 8> counts{};
    auto count = [&counts](const std::vector<ChannelInfo>& channels, int offset) {
        for (const ChannelInfo& channel : channels) {
            switch (channel.type) {
                case ChannelType::Samples: ++counts[offset + 0]; break;
                case ChannelType::Midi: ++counts[offset + 1]; break;
                case ChannelType::Frequencies: ++counts[offset + 2]; break;
                case ChannelType::Magnitudes: ++counts[offset + 3]; break;
            }
        }
    };
    count(group.getInputChannels(), 0);
    count(group.getOutputChannels(), 4);
    return counts;
}

GroupConfigDialog::GroupConfigDialog(wxWindow* parent, GizmolGroup& group)
    : wxDialog(parent, wxID_ANY, groupText("Group Properties"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      group_(group) {
    // A single-column layout; making column 0 and row 0 growable lets the Inputs box take the
    // dialog's extra room.
    auto* outer = new wxFlexGridSizer(1, 5, 5);
    outer->AddGrowableCol(0);
    outer->AddGrowableRow(0);

    auto* cancel = new wxButton(this, kCancelId, groupText("Cancel"));
    auto* ok = new wxButton(this, kOkId, groupText("Ok"));
    ok->SetDefault();

    std::array<int, 8> counts = countConnectors(group);
    bool none = true;
    for (int c : counts) none = none && c == 0;
    // The default proposal applies only when all eight counts are zero.
    if (none) counts = {2, 1, 0, 0, 2, 1, 0, 0};
    // The root group has no parent, so its counts are shown but cannot be edited.
    const bool editable = group.getParentGroup() != nullptr;
    // The spins must exist before side() places them into the grids below.
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        counts_[i] = spin(this, counts[i]);
        counts_[i]->Enable(editable);
    }

    static const char* const kLabels[4] = {"Samples :", "Midi :", "Frequencies :", "Magnitudes :"};
    auto side = [&](const char* title, std::size_t first) {
        // Eight columns put all four label and spin pairs on one line.
        auto* grid = new wxFlexGridSizer(8, 5, 5);
        for (std::size_t i = 0; i < 4; ++i) {
            grid->Add(new wxStaticText(this, wxID_ANY, groupText(kLabels[i])), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
            grid->Add(counts_[first + i], 1, wxEXPAND);
        }
        auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, groupText(title)), wxHORIZONTAL);
        box->Add(grid, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return box;
    };
    // The first indices, 0 and 4, match countConnectors' input and output slots.
    outer->Add(side("Inputs", 0), 1, wxALIGN_CENTER | wxALL, 5);
    outer->Add(side("Outputs", 4), 1, wxALIGN_CENTER | wxALL, 5);

    auto* authorBox = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, groupText("Author")), wxHORIZONTAL);
    author_ = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(group.getAuthor()), wxDefaultPosition,
                             wxSize(150, -1));
    authorBox->Add(author_, 1, wxALL, 5);
    auto* nameBox = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, groupText("Name")), wxHORIZONTAL);
    name_ = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(group.getName()), wxDefaultPosition, wxSize(150, -1));
    nameBox->Add(name_, 1, wxALL, 5);

    std::uint16_t major = 0, minor = 0;
    group.getVersion(major, minor);
    auto* versionBox = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, groupText("Version")), wxHORIZONTAL);
    // Labels and spins keep their own widths: shares of the box would give each
    // one the width of the widest, the spins' (the toolkit's spin buttons sit
    // beside the entry), and make the dialog wider than a small screen.
    versionBox->Add(new wxStaticText(this, wxID_ANY, groupText("Major : "), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT),
                    0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    major_ = spin(this, major);
    versionBox->Add(major_, 0, wxALIGN_CENTER_VERTICAL);
    versionBox->Add(new wxStaticText(this, wxID_ANY, groupText("Minor : "), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT),
                    0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    minor_ = spin(this, minor);
    versionBox->Add(minor_, 0, wxALIGN_CENTER_VERTICAL);

    // Name and Author share what the Version box leaves (equal shares for all
    // three would make each as wide as the Version box).
    auto* details = new wxBoxSizer(wxHORIZONTAL);
    details->Add(nameBox, 1, wxEXPAND | wxALL, 5);
    details->Add(authorBox, 1, wxEXPAND | wxALL, 5);
    details->Add(versionBox, 0, wxEXPAND | wxALL, 5);
    outer->Add(details, 0, wxEXPAND);
    outer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0);
    buttons->Add(cancel, 0);
    outer->Add(buttons, 1, wxALIGN_CENTER | wxALL, 5);

    SetAutoLayout(true);
    SetSizer(outer);
    outer->Fit(this);
    Centre(wxBOTH);

    Bind(wxEVT_BUTTON, &GroupConfigDialog::onOk, this, kOkId);
    Bind(wxEVT_BUTTON, &GroupConfigDialog::onCancel, this, kCancelId);
}

std::array<int, 8> GroupConfigDialog::getIOCounts() const {
    std::array<int, 8> values{};
    // Reads the spins live, so the result holds whichever button was pressed, as long as the
    // dialog exists.
    for (std::size_t i = 0; i < counts_.size(); ++i) values[i] = counts_[i]->GetValue();
    return values;
}

std::string GroupConfigDialog::getAuthor() const { return author_->GetValue().utf8_string(); }

std::string GroupConfigDialog::getName() const { return name_->GetValue().utf8_string(); }

void GroupConfigDialog::getVersion(std::uint16_t& major, std::uint16_t& minor) const {
    // Both stay 0 unless Ok has copied the spins; Cancel does not change them.
    major = versionMajor_;
    minor = versionMinor_;
}

void GroupConfigDialog::onOk(wxCommandEvent&) {
    // The spins are limited to 0 to 50, so the cast to 16 bits keeps the value.
    versionMajor_ = static_cast<std::uint16_t>(major_->GetValue());
    versionMinor_ = static_cast<std::uint16_t>(minor_->GetValue());
    // The return code is set before the dialog ends, so it can be read when shown modelessly too,
    // where Hide replaces EndModal.
    SetReturnCode(kOkId);
    if (IsModal()) EndModal(kOkId);
    else Hide();
}

void GroupConfigDialog::onCancel(wxCommandEvent&) {
    // Same ending as Ok, but no version is stored.
    SetReturnCode(kCancelId);
    if (IsModal()) EndModal(kCancelId);
    else Hide();
}

}  // namespace sarnox
