// The editor of two whole-number bounds kept strictly apart: fields, the bound rule and the idle refresh.
#include "editors/BoundsEditor.h"

#include "platform/WxText.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editors/NumberField.h"
#include "editors/TextFieldWidth.h"
#include "engine/Gizmol.h"
#include "engine/Parameter.h"
#include "platform/NumberText.h"

namespace sarnox {

namespace {

std::string nameOf(const Gizmol& module, int id) {
    const Parameter* parameter = module.getParameter(id);
    return parameter ? parameter->getName() : std::string();
}

// Returns the parameter's value text, or an empty string when the module has no parameter with
// this id; the fields start from and refresh to this text.
std::string textOf(const Gizmol& module, int id) {
    std::string text;
    if (const Parameter* parameter = module.getParameter(id)) parameter->getString(text);
    return text;
}

// Reads the parameter as a whole number, giving 0 when the id is missing; onTextEnter checks both
// bounds exist before relying on it.
int wholeOf(const Gizmol& module, int id) {
    int value = 0;
    if (const Parameter* parameter = module.getParameter(id)) parameter->getInt(value);
    return value;
}

}  // namespace

BoundsEditor::BoundsEditor(Gizmol& module, const Geometry& rect) : ModuleEditor(module, rect) {
    wxFrame* frame = this->frame();
    frame->CreateStatusBar(1, wxSTB_SIZEGRIP);
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);

    // Lower label and field, upper label and field
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    lower_ = new NumberField(panel, lowerFieldId, textOf(module, lowerParameterId));
    upper_ = new NumberField(panel, upperFieldId, textOf(module, upperParameterId));
    grid->Add(new wxStaticText(panel, wxID_ANY, wx(nameOf(module, lowerParameterId))), 1,
              wxALIGN_RIGHT | wxTOP | wxLEFT, 5);
    grid->Add(lower_, 1, wxEXPAND | wxTOP | wxRIGHT, 5);
    grid->Add(new wxStaticText(panel, wxID_ANY, wx(nameOf(module, upperParameterId))), 1,
              wxALIGN_RIGHT | wxBOTTOM | wxLEFT, 5);
    grid->Add(upper_, 1, wxEXPAND | wxBOTTOM | wxRIGHT, 5);

    // The frame opens at the size that fits the fields, each field its number.
    for (NumberField* field : {lower_, upper_}) fitTextField(*field);
    panel->SetSizer(grid);
    grid->SetSizeHints(panel);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(panel, 1, wxEXPAND);
    frame->SetSizer(box);
    box->SetSizeHints(frame);
    finishPlacement();

    // Text-enter events from the fields travel up to the frame, so one handler on the frame serves
    // both fields and tells them apart by id.
    frame->Bind(wxEVT_TEXT_ENTER, &BoundsEditor::onTextEnter, this);
}

BoundsEditor::~BoundsEditor() {
    // The frame may already be gone at destruction, so unbinding is done only when it still
    // exists.
    if (wxFrame* frame = this->frame()) frame->Unbind(wxEVT_TEXT_ENTER, &BoundsEditor::onTextEnter, this);
}

void BoundsEditor::onTextEnter(wxCommandEvent& event) {
    const int fieldId = event.GetId();
    if (fieldId != lowerFieldId && fieldId != upperFieldId) {
        // Enter from any other control is passed on untouched for other handlers.
        event.Skip();
        return;
    }
    const bool isLower = fieldId == lowerFieldId;
    NumberField* field = isLower ? lower_ : upper_;
    const int ownId = isLower ? lowerParameterId : upperParameterId;
    const int otherId = isLower ? upperParameterId : lowerParameterId;
    Parameter* own = module().getParameter(ownId);
    // With a field or either bound missing nothing is written and the field keeps whatever was
    // typed.
    if (!field || !own || !module().getParameter(otherId)) return;

    // The bounds stay strictly apart, compared as whole numbers.
    int number = 0;
    const int other = wholeOf(module(), otherId);
    // Rejects unreadable text and any value on or past the other bound: with the upper bound at
    // 10, a lower entry of 10 is refused and 9 is accepted.
    const bool accepted = field->readWhole(number) && (isLower ? number < other : number > other);
    if (!accepted) {
        // A refused entry is replaced by the current bound formatted as a plain integer, not by
        // the parameter's value text.
        field->showText(formatInteger(wholeOf(module(), ownId)));
        return;
    }
    own->setInt(number);
    notifyUserEdit(*own);
}

void BoundsEditor::refreshParameter(int id) {
    // Ids other than the two bounds map to no field and are ignored.
    NumberField* field = id == lowerParameterId ? lower_ : id == upperParameterId ? upper_ : nullptr;
    if (field && module().getParameter(id)) field->showText(textOf(module(), id));
}

}  // namespace sarnox
