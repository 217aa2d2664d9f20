// The parameter modulator's editor: the Min and Max fields of the modulation range and their rule.
#include "editors/ParameterModulatorGUI.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editors/NumberField.h"
#include "editors/TextFieldWidth.h"
#include "modules/ParameterModulator.h"
#include "platform/NumberText.h"

namespace sarnox {

ParameterModulatorGUI::ParameterModulatorGUI(ParameterModulator& module, const Geometry& rect)
    : ModuleEditor(module, rect), modulator_(module) {
    wxFrame* frame = this->frame();
    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    frame->CreateStatusBar(1, wxSTB_SIZEGRIP);

    // Min and Max rows
    min_ = new NumberField(panel, minFieldId, formatFloat(module.getModulationMin()));
    max_ = new NumberField(panel, maxFieldId, formatFloat(module.getModulationMax()));
    grid->Add(new wxStaticText(panel, wxID_ANY, "Min"), 1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxTOP | wxLEFT, 5);
    grid->Add(min_, 1, wxEXPAND | wxTOP | wxRIGHT, 5);
    grid->Add(new wxStaticText(panel, wxID_ANY, "Max"), 1,
              wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxBOTTOM | wxLEFT, 5);
    grid->Add(max_, 1, wxEXPAND | wxBOTTOM | wxRIGHT, 5);

    // The frame opens at the size that fits the fields, each field its number
    for (NumberField* field : {min_, max_}) fitTextField(*field);
    panel->SetSizer(grid);
    grid->SetSizeHints(panel);
    box->Add(panel, 1, wxEXPAND);
    frame->SetSizer(box);
    frame->SetBackgroundColour(panel->GetBackgroundColour());
    box->SetSizeHints(frame);
    finishPlacement();

    frame->Bind(wxEVT_TEXT_ENTER, &ParameterModulatorGUI::onTextEnter, this);
}

ParameterModulatorGUI::~ParameterModulatorGUI() {
    if (wxFrame* frame = this->frame()) frame->Unbind(wxEVT_TEXT_ENTER, &ParameterModulatorGUI::onTextEnter, this);
}

void ParameterModulatorGUI::onTextEnter(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id != minFieldId && id != maxFieldId) {
        event.Skip();
        return;
    }
    const bool isMin = id == minFieldId;
    NumberField& field = isMin ? *min_ : *max_;
    double number = 0.0;
    const bool passes = field.readReal(number) &&
                        (isMin ? number < modulator_.getModulationMax() : number > modulator_.getModulationMin());
    if (!passes) {
        field.showText(formatFixed(isMin ? modulator_.getModulationMin() : modulator_.getModulationMax(), 6));
        return;
    }
    // The module may refuse the number (beyond the parameter's range); the
    // field keeps the typed text all the same. Nothing is announced, so that
    // the targets do not move before the next tick; the layout still has to
    // know that the range it saves changed.
    const float end = static_cast<float>(number);
    if (isMin ? modulator_.setModulationMin(end) : modulator_.setModulationMax(end)) module().setModified(true);
}

}  // namespace sarnox
