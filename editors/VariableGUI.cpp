// The variable modules' editor: user range fields, the value slider and field, their rules and the idle refresh.
#include "editors/VariableGUI.h"

#include "platform/WxText.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "editors/NumberField.h"
#include "editors/SliderMapping.h"
#include "editors/TextFieldWidth.h"
#include "engine/Gizmol.h"
#include "engine/Parameter.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

// Returns the parameter's text through getString, or an empty string when there is no parameter,
// so the fields can still be built when the module lacks parameter 0.
std::string textOf(const Parameter* parameter) {
    std::string text;
    if (parameter) parameter->getString(text);
    return text;
}

// Every slider mapping in this file uses this one direction, so the built position, slider moves
// and refreshes all agree on which end is the user minimum.
constexpr SliderMapping::Direction upward = SliderMapping::Direction::Upward;

}  // namespace

// Without parameter 0 the range and value fields start empty, the slider starts at 0 and the label
// has no text.
VariableGUI::VariableGUI(Gizmol& module, const Geometry& rect) : ModuleEditor(module, rect) {
    wxFrame* frame = this->frame();
    const Parameter* value = module.getParameter(valueParameterId);
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    frame->CreateStatusBar(1, wxSTB_SIZEGRIP);

    // Min and Max of the user range
    auto* range = new wxFlexGridSizer(4, 5, 5);
    // The range fields start with six decimals, but after a refused entry onRangeEnter shows only
    // three.
    min_ = new NumberField(panel, minFieldId, value ? formatFixed(value->getUserMin(), 6) : std::string());
    max_ = new NumberField(panel, maxFieldId, value ? formatFixed(value->getUserMax(), 6) : std::string());
    range->Add(new wxStaticText(panel, wxID_ANY, wx(tr("Min"))), 1, wxALIGN_RIGHT);
    range->Add(min_, 1, wxEXPAND);
    range->Add(new wxStaticText(panel, wxID_ANY, wx(tr("Max"))), 1, wxALIGN_RIGHT);
    range->Add(max_, 1, wxEXPAND);

    // The value's slider and field
    auto* row = new wxFlexGridSizer(3, 5, 5);
    const std::string name = value ? value->getName() : std::string();
    // Truncated toward zero here, while showValue and onValueEnter round to nearest even, so a
    // refresh can move the slider one step from where it was built.
    const int position =
        value ? SliderMapping::positionOf(*value, upward, SliderMapping::Rounding::TowardZero) : 0;
    slider_ = new wxSlider(panel, sliderId, position, 0, SliderMapping::top, wxDefaultPosition, wxDefaultSize,
                           wxSL_HORIZONTAL, wxDefaultValidator, wx(name));
    value_ = new NumberField(panel, valueFieldId, textOf(value));
    row->Add(new wxStaticText(panel, wxID_ANY, wx(name)), 1, wxALIGN_RIGHT);
    row->Add(slider_, 1, wxEXPAND);
    row->Add(value_, 1, wxEXPAND);

    // Sizers: the frame opens at the size that fits its content, each field its number
    for (NumberField* field : {min_, max_, value_}) fitTextField(*field);
    auto* column = new wxFlexGridSizer(1, 5, 5);
    column->Add(range, 1, wxEXPAND | wxALL, 5);
    column->Add(row, 1, wxEXPAND | wxALL, 5);
    panel->SetSizer(column);
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    outer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(outer);
    outer->SetSizeHints(frame);
    finishPlacement();

    // Bound on the frame, which receives the controls' command events as they propagate up; the
    // control id then picks the handler in onControlEvent.
    frame->Bind(wxEVT_TEXT_ENTER, &VariableGUI::onControlEvent, this);
    frame->Bind(wxEVT_SLIDER, &VariableGUI::onControlEvent, this);
}

// Unbinds only while the frame still exists, matching the two Bind calls of the constructor.
VariableGUI::~VariableGUI() {
    if (wxFrame* frame = this->frame()) {
        frame->Unbind(wxEVT_TEXT_ENTER, &VariableGUI::onControlEvent, this);
        frame->Unbind(wxEVT_SLIDER, &VariableGUI::onControlEvent, this);
    }
}

// Looks the parameter up on every event; without it the event is dropped rather than skipped,
// while events of other types or ids are skipped so other handlers still get them.
void VariableGUI::onControlEvent(wxCommandEvent& event) {
    const int id = event.GetId();
    const wxEventType type = event.GetEventType();
    Parameter* value = module().getParameter(valueParameterId);
    if (!value) return;
    if (type == wxEVT_TEXT_ENTER && id == minFieldId) onRangeEnter(*min_, true, *value);
    else if (type == wxEVT_TEXT_ENTER && id == maxFieldId) onRangeEnter(*max_, false, *value);
    else if (type == wxEVT_TEXT_ENTER && id == valueFieldId) onValueEnter(*value);
    else if (type == wxEVT_SLIDER && id == sliderId) onSlider(*value);
    else event.Skip();
}

void VariableGUI::onRangeEnter(NumberField& field, bool isMin, Parameter& value) {
    double number = 0.0;
    // The setter runs only when the text reads as a number, and that number is narrowed to float
    // first.
    const bool accepted = field.readReal(number) && (isMin ? value.setUserMin(static_cast<float>(number))
                                                           : value.setUserMax(static_cast<float>(number)));
    if (!accepted) {
        // A refused entry shows the end still in force, e.g. a user minimum of 0.5 appears as
        // "0.500".
        field.showText(formatFixed(isMin ? value.getUserMin() : value.getUserMax(), 3));
        return;
    }
    showValue(value);  // it may have moved into the new range
    notifyUserEdit(value);
}

void VariableGUI::onValueEnter(Parameter& value) {
    // Compared as the float it would be stored as, so that the ends typed as
    // shown are inside.
    double number = 0.0;
    // Unreadable text or a number outside the user range leaves the parameter unchanged and
    // restores the field to the parameter's current text.
    const bool read = value_->readReal(number);
    const float typed = static_cast<float>(number);
    if (!read || typed < value.getUserMin() || typed > value.getUserMax()) {
        value_->showText(textOf(&value));
        return;
    }
    value.setFloat(typed);
    // The slider follows the new value, rounded to nearest even like every later update.
    slider_->SetValue(SliderMapping::positionOf(value, upward, SliderMapping::Rounding::NearestEven));
    notifyUserEdit(value);
}

void VariableGUI::onSlider(Parameter& value) {
    // The field shows the parameter's text read back after the write, not a number worked out from
    // the slider position.
    SliderMapping::write(value, slider_->GetValue(), upward);
    value_->showText(textOf(&value));
    notifyUserEdit(value);
}

// The id is ignored because every control here shows parameter 0.
void VariableGUI::refreshParameter(int) {
    // Whatever changed, the slider and the Value field show the value; the
    // Min and Max fields keep what was typed.
    if (const Parameter* value = module().getParameter(valueParameterId)) showValue(*value);
}

// Shared by refreshParameter and onRangeEnter; it leaves the Min and Max fields untouched.
void VariableGUI::showValue(const Parameter& value) {
    slider_->SetValue(SliderMapping::positionOf(value, upward, SliderMapping::Rounding::NearestEven));
    value_->showText(textOf(&value));
}

}  // namespace sarnox
