// The particle arpeggiator's editor window: parameter rows, status bar, the particle view and its idle repaint.
#include "editors/MidiParticleArpegiatorGUI.h"

#include "platform/WxText.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "editors/MidiParticleArpegiatorGLCanvas.h"
#include "engine/Parameter.h"
#include "midi/MidiParticleArpegiator.h"

namespace sarnox {

namespace {

// Sliders run from 0 to 255, which stands for the parameter's normalized range 0..1.
constexpr int particleSliderTop = 255;

// Positions outside the slider's range are pinned to it, for example 300 becomes 255 and -3
// becomes 0.
int clampedParticleSlider(long position) { return static_cast<int>(std::clamp<long>(position, 0, particleSliderTop)); }

// The flag starts false, so a parameter whose getBool does not set it reads as unchecked.
bool particleFlagOf(const Parameter& parameter) {
    bool value = false;
    parameter.getBool(value);
    return value;
}

}  // namespace

MidiParticleArpegiatorGUI::MidiParticleArpegiatorGUI(MidiParticleArpegiator& module, const Geometry& rect)
    : ModuleEditor(module, rect), arpeggiator_(module) {
    wxFrame* frame = this->frame();

    // Frame sizer, control grid, status bar, panel
    auto* frameGrid = new wxFlexGridSizer(2, 0, 0);
    frameGrid->AddGrowableCol(1);
    frameGrid->AddGrowableRow(0);
    // The control grid has two columns: a name label and then its slider or check box.
    grid_ = new wxFlexGridSizer(2, 5, 5);
    frame->CreateStatusBar(1, wxSTB_SIZEGRIP, 0);
    panel_ = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    // Two empty 0 x 5 spacers fill the first grid row, leaving a gap above the first parameter.
    grid_->Add(0, 5);
    grid_->Add(0, 5);

    // Rows: every parameter uses up a control number, sliders and check boxes get a row
    std::vector<Parameter*> parameters;
    module.getParameters(parameters);
    // Ids follow the position in the list, so the third parameter gets 302 even when an earlier
    // parameter has no row.
    for (std::size_t position = 0; position < parameters.size(); ++position)
        addRow(*parameters[position], firstControlId + static_cast<int>(position));

    // The view
    canvas_ = new MidiParticleArpegiatorGLCanvas(module, frame, wxID_ANY, wxDefaultPosition, wxSize(300, 300), 0);
    canvas_->Show();

    // The frame follows its content
    panel_->SetSizer(grid_);
    panel_->SetAutoLayout(true);
    grid_->SetSizeHints(panel_);
    frameGrid->Add(panel_, 1, wxEXPAND, 0);
    // wxSHAPED keeps the view's aspect ratio as the frame grows.
    frameGrid->Add(canvas_, 0, wxEXPAND | wxSHAPED, 0);
    frame->SetAutoLayout(true);
    frame->SetSizer(frameGrid);
    frameGrid->SetSizeHints(frame);
    frameGrid->Fit(frame);
    finishPlacement();

    // The handlers are bound on the frame for every id; onControlEvent picks out its own controls
    // from the map.
    frame->Bind(wxEVT_SLIDER, &MidiParticleArpegiatorGUI::onControlEvent, this);
    frame->Bind(wxEVT_CHECKBOX, &MidiParticleArpegiatorGUI::onControlEvent, this);
}

MidiParticleArpegiatorGUI::~MidiParticleArpegiatorGUI() {
    // The frame (and the view in it) may outlive the editor until the toolkit deletes it.
    if (MidiParticleArpegiatorGLCanvas* view = canvas()) view->detach();
    if (wxFrame* frame = this->frame()) {
        frame->Unbind(wxEVT_SLIDER, &MidiParticleArpegiatorGUI::onControlEvent, this);
        frame->Unbind(wxEVT_CHECKBOX, &MidiParticleArpegiatorGUI::onControlEvent, this);
    }
}

void MidiParticleArpegiatorGUI::addRow(Parameter& parameter, int controlId) {
    const ParameterWidget kind = parameter.getWidget();
    // Every parameter gets entries in both maps, with a null window for any kind other than slider
    // or check box; onControlEvent skips those entries.
    parameterByControl_[controlId] = Control{parameter.getId(), kind, nullptr};
    controlByParameter_[parameter.getId()] = controlId;
    wxWindow* control = nullptr;
    if (kind == ParameterWidget::Slider) {
        // The normalized value is truncated here, so 0.5 gives 127, while refreshParameter rounds
        // the same value to 128.
        const int position = clampedParticleSlider(static_cast<long>(parameter.toNormalized() * particleSliderTop));
        control = new wxSlider(panel_, controlId, position, 0, particleSliderTop, wxDefaultPosition, wxDefaultSize,
                               wxSL_HORIZONTAL, wxDefaultValidator, wx(parameter.getName()));
        grid_->Add(new wxStaticText(panel_, wxID_ANY, wx(parameter.getName())), 1, wxALIGN_RIGHT | wxLEFT, 5);
        grid_->Add(control, 1, wxEXPAND | wxRIGHT, 5);
    } else if (kind == ParameterWidget::Checkbox) {
        auto* box = new wxCheckBox(panel_, controlId, wxEmptyString);
        box->SetValue(particleFlagOf(parameter));
        control = box;
        grid_->Add(new wxStaticText(panel_, wxID_ANY, wx(parameter.getName())), 1, wxALIGN_RIGHT | wxLEFT, 5);
        grid_->Add(control, 1, wxALIGN_CENTER | wxRIGHT, 5);
    }
    parameterByControl_[controlId].window = control;
}

wxWindow* MidiParticleArpegiatorGUI::controlOf(int parameterId) const {
    // Once the frame is gone, the stored window pointers would point to deleted controls, so
    // nothing is returned.
    if (!frame()) return nullptr;  // the controls went with the frame
    auto id = controlByParameter_.find(parameterId);
    if (id == controlByParameter_.end()) return nullptr;
    auto control = parameterByControl_.find(id->second);
    return control == parameterByControl_.end() ? nullptr : control->second.window;
}

MidiParticleArpegiatorGLCanvas* MidiParticleArpegiatorGUI::canvas() const { return frame() ? canvas_ : nullptr; }

// ---------------------------------------------------------------------------
// User to module

void MidiParticleArpegiatorGUI::onControlEvent(wxCommandEvent& event) {
    // Ids that are not this editor's, or that have no control, are passed on to other handlers.
    auto found = parameterByControl_.find(event.GetId());
    if (found == parameterByControl_.end() || !found->second.window) {
        event.Skip();
        return;
    }
    const Control& control = found->second;
    Parameter* parameter = module().getParameter(control.parameterId);
    // If the module no longer has the parameter, the event is consumed and nothing changes.
    if (!parameter) return;
    const wxEventType type = event.GetEventType();
    // The control's kind must match the event type; any other pairing changes nothing.
    if (control.kind == ParameterWidget::Slider && type == wxEVT_SLIDER) {
        const int position = static_cast<wxSlider*>(control.window)->GetValue();
        // The slider position becomes a normalized value: 51 gives 0.2 and 255 gives 1.0.
        const float x = static_cast<float>(position) * (1.0f / static_cast<float>(particleSliderTop));
        float value = 0.0f;
        // If fromNormalized refuses the value, the parameter keeps its old value, but the status
        // text and the edit notice still follow.
        if (parameter->fromNormalized(x, value)) parameter->setFloat(value);
        if (wxFrame* frame = this->frame())
            frame->SetStatusText(wx(parameter->getName() + " : " + module().getValueText(*parameter)));
        notifyUserEdit(*parameter);
    } else if (control.kind == ParameterWidget::Checkbox && type == wxEVT_CHECKBOX) {
        parameter->setBool(static_cast<wxCheckBox*>(control.window)->GetValue());
        notifyUserEdit(*parameter);
    }
    // The view shows the new point size, colours and sphere at once.
    if (canvas_ && frame()) canvas_->Refresh(false);
}

// ---------------------------------------------------------------------------
// Module to user

void MidiParticleArpegiatorGUI::refreshParameter(int id) {
    wxWindow* control = controlOf(id);
    Parameter* parameter = module().getParameter(id);
    if (!control || !parameter) return;
    // The widget's actual type decides how the value is shown, so an entry without a control never
    // gets here.
    if (auto* slider = dynamic_cast<wxSlider*>(control))
        slider->SetValue(clampedParticleSlider(std::lround(parameter->toNormalized() * particleSliderTop)));
    else if (auto* box = dynamic_cast<wxCheckBox*>(control))
        box->SetValue(particleFlagOf(*parameter));
}

void MidiParticleArpegiatorGUI::onGuiIdle() {
    // The base class shows changed parameters first; takeRepaintRequest also clears the request,
    // so one step gives at most one repaint.
    ModuleEditor::onGuiIdle();
    if (arpeggiator_.takeRepaintRequest()) {
        if (MidiParticleArpegiatorGLCanvas* view = canvas()) view->Refresh(false);
    }
}

}  // namespace sarnox
