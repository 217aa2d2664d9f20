// The mixer's editor: the desk's columns, the control-parameter tables, user moves and the idle refresh.
#include "editors/MixerGUI.h"

#include "platform/WxText.h"

#include <algorithm>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "editors/SliderMapping.h"
#include "engine/Gizmol.h"
#include "engine/Parameter.h"

namespace sarnox {

namespace {

// Starts from false and takes whatever getBool writes into it; getBool's own return value is not
// looked at, so a failed read gives false.
bool mixerFlagOf(const Parameter& parameter) {
    bool value = false;
    parameter.getBool(value);
    return value;
}

SliderMapping::Direction upward() { return SliderMapping::Direction::Upward; }
SliderMapping::Direction inverted() { return SliderMapping::Direction::Inverted; }
// Every position read from a parameter rounds this way, both in the constructor and in
// refreshParameter, so the two agree on the same value.
constexpr SliderMapping::Rounding nearest = SliderMapping::Rounding::NearestEven;

}  // namespace

MixerGUI::MixerGUI(Gizmol& module, const Geometry& rect) : ModuleEditor(module, rect) {
    wxFrame* frame = this->frame();
    // Clamped to maxChannels because parameter 32 belongs to the master: eight channels already
    // use parameters 0 to 31. Inputs past the eighth get no column, and no inputs gives a desk
    // with only the master column.
    channels_ = std::clamp(static_cast<int>(module.getInputChannels().size()), 0, maxChannels);
    wxStatusBar* status = frame->CreateStatusBar(1, wxSTB_SIZEGRIP);
    frame->SetBackgroundColour(status->GetBackgroundColour());
    // Three arguments mean columns and gaps: channels_ + 1 columns in a single row, so the channel
    // columns and then the master sit side by side.
    auto* desk = new wxFlexGridSizer(channels_ + 1, 0, 0);

    // A missing parameter puts the slider at position 0 rather than failing.
    auto sliderPosition = [&module](int parameterId, SliderMapping::Direction direction) {
        const Parameter* parameter = module.getParameter(parameterId);
        return parameter ? SliderMapping::positionOf(*parameter, direction, nearest) : 0;
    };
    // A missing parameter leaves the box unchecked.
    auto box = [&module, frame](int controlId, int parameterId, const char* label) {
        auto* made = new wxCheckBox(frame, controlId, label);
        const Parameter* parameter = module.getParameter(parameterId);
        made->SetValue(parameter && mixerFlagOf(*parameter));
        return made;
    };

    // One column per channel: pan, mute, solo, volume. The pan slider is
    // narrow; its height is the toolkit's own (the theme's scale needs more
    // than 20 pixels).
    for (int k = 0; k < channels_; ++k) {
        // For example, channel 2 uses parameters 8, 9, 10 and 11 and controls 302, 402, 502 and
        // 602.
        const int pan = 4 * k, mute = 4 * k + 1, solo = 4 * k + 2, volume = 4 * k + 3;
        // One column with 5-pixel gaps; the controls stack from top to bottom in the order they
        // are added.
        auto* column = new wxFlexGridSizer(1, 5, 5);
        column->Add(new wxStaticText(frame, wxID_ANY, "Pan"), 1, wxALIGN_CENTER_HORIZONTAL);
        column->Add(new wxSlider(frame, firstPanId + k, sliderPosition(pan, upward()), 0, SliderMapping::top,
                                 wxDefaultPosition, wxSize(30, -1), wxSL_HORIZONTAL, wxDefaultValidator, "Pan"),
                    1, wxEXPAND);
        column->Add(box(firstMuteId + k, mute, "Mute"), 1, wxALIGN_CENTER);
        column->Add(box(firstSoloId + k, solo, "Solo"), 1, wxALIGN_CENTER);
        column->Add(new wxStaticText(frame, wxID_ANY, "Volume"), 1, wxALIGN_CENTER_HORIZONTAL);
        column->Add(new wxSlider(frame, firstVolumeId + k, sliderPosition(volume, inverted()), 0, SliderMapping::top,
                                 wxDefaultPosition, wxDefaultSize, wxSL_VERTICAL | wxSL_BOTH, wxDefaultValidator,
                                 "Volume"),
                    1, wxEXPAND);
        desk->Add(column, 1, wxALL, 5);
        // Each control is entered in both maps, so onControlEvent finds the parameter from the
        // control and refreshParameter finds the control from the parameter.
        bind(firstPanId + k, pan, Kind::Slider);
        bind(firstMuteId + k, mute, Kind::CheckBox);
        bind(firstSoloId + k, solo, Kind::CheckBox);
        bind(firstVolumeId + k, volume, Kind::Slider);
    }

    // The master column
    auto* master = new wxFlexGridSizer(1, 5, 5);
    // Row 1 holds the master slider, so any extra height goes to it.
    master->AddGrowableRow(1);
    master->Add(new wxStaticText(frame, wxID_ANY, "Master Volume"), 1, wxEXPAND);
    master->Add(new wxSlider(frame, masterControlId(), sliderPosition(masterParameterId, inverted()), 0,
                             SliderMapping::top, wxDefaultPosition, wxDefaultSize, wxSL_VERTICAL | wxSL_BOTH,
                             wxDefaultValidator, "Master Volume"),
                1, wxEXPAND);
    desk->Add(master, 1, wxEXPAND | wxALL, 5);
    // The master's id comes right after the last volume slider (with three channels: volumes 600
    // to 602, master 603). That puts it inside isVolume's range, so it is written and read
    // inverted.
    bind(masterControlId(), masterParameterId, Kind::Slider);

    // The frame fits the desk and its title; a place rounded below 1 is no place.
    frame->SetSizer(desk);
    desk->Fit(frame);
    widenToTitle();
    // Rounded to the nearest whole number: an x of 0.4 becomes 0 and the frame is centred, while
    // 0.6 becomes 1 and the frame keeps its place.
    if (std::lround(rect.x) < 1 || std::lround(rect.y) < 1) frame->CentreOnParent(wxBOTH);

    // Slider and check box events rise to the frame, where one handler serves both types and tells
    // them apart by id.
    frame->Bind(wxEVT_SLIDER, &MixerGUI::onControlEvent, this);
    frame->Bind(wxEVT_CHECKBOX, &MixerGUI::onControlEvent, this);
}

// The frame may already be gone with its parent; the base destructor then hides and destroys it.
MixerGUI::~MixerGUI() {
    if (wxFrame* frame = this->frame()) {
        frame->Unbind(wxEVT_SLIDER, &MixerGUI::onControlEvent, this);
        frame->Unbind(wxEVT_CHECKBOX, &MixerGUI::onControlEvent, this);
    }
}

// Binding an id a second time replaces the entry made for it before.
void MixerGUI::bind(int controlId, int parameterId, Kind kind) {
    parameterByControl_[controlId] = Binding{parameterId, kind};
    controlByParameter_[parameterId] = Binding{controlId, kind};
}

wxWindow* MixerGUI::control(int controlId) const {
    wxFrame* frame = this->frame();
    // An id that was never bound gives null, even if the frame holds a window with that id.
    return frame && parameterByControl_.count(controlId) ? frame->FindWindow(controlId) : nullptr;
}

int MixerGUI::controlIdOf(int parameterId) const {
    auto found = controlByParameter_.find(parameterId);
    return found == controlByParameter_.end() ? -1 : found->second.id;
}

// ---------------------------------------------------------------------------
// User to module

void MixerGUI::onControlEvent(wxCommandEvent& event) {
    const int controlId = event.GetId();
    auto found = parameterByControl_.find(controlId);
    // An unbound id or a parameter the module no longer has is passed on with Skip.
    Parameter* parameter = found == parameterByControl_.end() ? nullptr : module().getParameter(found->second.id);
    if (!parameter) {
        event.Skip();
        return;
    }
    // The binding's kind must match the event type; a mismatch is skipped, and nothing is written
    // or announced.
    if (found->second.kind == Kind::Slider && event.GetEventType() == wxEVT_SLIDER) {
        onSliderMoved(controlId, *parameter);
    } else if (found->second.kind == Kind::CheckBox && event.GetEventType() == wxEVT_CHECKBOX) {
        // Mute and solo alike: the module's reaction keeps solo exclusive and
        // the boxes it clears show so at the next idle.
        auto* box = dynamic_cast<wxCheckBox*>(control(controlId));
        // Prefers the box's own state and falls back to the event's checked flag when the window
        // is not found as a check box.
        parameter->setBool(box ? box->GetValue() : event.IsChecked());
    } else {
        event.Skip();
        return;
    }
    // Reached only after a write, so every announcement follows a real change of the parameter.
    notifyUserEdit(*parameter);
}

void MixerGUI::onSliderMoved(int controlId, Parameter& parameter) {
    auto* slider = dynamic_cast<wxSlider*>(control(controlId));
    if (!slider) return;
    // The direction is chosen by id range, just as refreshParameter chooses it, so writing and
    // reading stay mirror images.
    SliderMapping::write(parameter, slider->GetValue(), isVolume(controlId) ? inverted() : upward());
    // The plain value text and unit (a volume reads "0.681 dB", a pan ends in a blank).
    if (wxFrame* frame = this->frame())
        frame->SetStatusText(wx(parameter.getName() + " : " + module().ParameterSource::getValueText(parameter)));
}

// ---------------------------------------------------------------------------
// Module to user

void MixerGUI::refreshParameter(int id) {
    const Parameter* parameter = module().getParameter(id);
    auto found = controlByParameter_.find(id);
    // Ids with no bound control are skipped, as the base class leaves to the derived editor.
    if (!parameter || found == controlByParameter_.end()) return;
    const int controlId = found->second.id;
    wxWindow* window = control(controlId);
    if (found->second.kind == Kind::Slider) {
        // The cast leaves the control unchanged when the window is gone or is not a slider.
        if (auto* slider = dynamic_cast<wxSlider*>(window))
            slider->SetValue(
                SliderMapping::positionOf(*parameter, isVolume(controlId) ? inverted() : upward(), nearest));
    } else if (auto* box = dynamic_cast<wxCheckBox*>(window)) {
        box->SetValue(mixerFlagOf(*parameter));
    }
}

}  // namespace sarnox
