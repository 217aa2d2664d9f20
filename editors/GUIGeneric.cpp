// The generic module editor: rows built from the parameters, user changes into the parameters, refreshes at idle.
#include "editors/GUIGeneric.h"

#include "platform/WxText.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "editors/EditorDesktop.h"
#include "editors/FileSelectorPanel.h"
#include "editors/GUIToggle.h"
#include "engine/Gizmol.h"
#include "engine/Parameter.h"
#include "io/mediapool/MediaPool.h"
#include "platform/AppConfig.h"
#include "platform/FileDialogs.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

// Top of the sliders' integer range. A parameter's normalized value from 0 to 1 maps onto
// positions 0 to 255, and every conversion in both directions uses this constant.
constexpr int sliderTop = 255;

// Starts from an empty text, so a getter that leaves its argument untouched yields an empty text.
std::string textOf(const Parameter& parameter) {
    std::string text;
    parameter.getString(text);
    return text;
}

// Same pattern for a flag: false unless getBool writes the argument.
bool boolOf(const Parameter& parameter) {
    bool value = false;
    parameter.getBool(value);
    return value;
}

// Same pattern for an integer: 0 unless getInt writes the argument.
int intOf(const Parameter& parameter) {
    int value = 0;
    parameter.getInt(value);
    return value;
}

// Keeps a computed position inside the slider's range, which also makes the narrowing to int
// lossless. For example, a normalized 1.2 gives 306 and is clamped to 255, and a negative value
// gives 0.
int clampedSlider(long position) { return static_cast<int>(std::clamp<long>(position, 0, sliderTop)); }

// An index outside the items becomes wxNOT_FOUND and clears the selection. Examples are 5 for a
// three-item choice, or -1.
void selectIndex(wxChoice& choice, int index) {
    choice.SetSelection(index >= 0 && static_cast<unsigned>(index) < choice.GetCount() ? index : wxNOT_FOUND);
}

// Exact, case-sensitive match. A text the list lacks yields wxNOT_FOUND, which clears the
// selection rather than keeping a stale one.
void selectText(wxChoice& choice, const std::string& text) { choice.SetSelection(choice.FindString(wx(text), true)); }

// An empty result means the outcome needs no message; loadIntoMediaPool tests for that before
// notifying the user.
std::string loadFailureReason(MediaLoadResult result) {
    switch (result) {
    case MediaLoadResult::Loaded:
    case MediaLoadResult::Cancelled:
    case MediaLoadResult::AlreadyPooled:
        return std::string();
    case MediaLoadResult::NotFound:
        return tr("File not found");
    case MediaLoadResult::NotAudio:
        return tr("This is not an audio file");
    case MediaLoadResult::Failed:
        return tr("Load failed");
    }
    // Reached only for a value outside the listed enumerators, which is then reported as a generic
    // failure.
    return tr("Load failed");
}

}  // namespace

// Builds the layout and the rows first, then sizes the frame from the filled panel, and binds the
// event handlers last.
GUIGeneric::GUIGeneric(Gizmol& module, const Geometry& rect) : ModuleEditor(module, rect) {
    wxFrame* frame = this->frame();

    // Frame, scrolled window, status bar, row panel
    auto* box = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(box);
    scrolled_ = new wxScrolledWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    box->Add(scrolled_, 1, wxEXPAND, 0);
    // The rows' size is set below; the frame can be made smaller than that.
    scrolled_->SetMinSize(wxSize(0, 0));
    frame->CreateStatusBar(1, wxSTB_SIZEGRIP);
    // The row panel is a child of the scrolled window, so rows taller than the frame scroll
    // instead of growing it.
    panel_ = new wxPanel(scrolled_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    // A one-column sizer puts a 5-pixel border around the two-column grid, whose labels and
    // controls sit 5 pixels apart.
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    grid_ = new wxFlexGridSizer(2, 5, 5);
    outer->Add(grid_, 1, wxEXPAND | wxALL, 5);

    // Rows
    std::vector<Parameter*> parameters;
    module.getParameters(parameters);
    // Ids count every position in the list, NoGui parameters included. So a control's id minus
    // firstControlId is its parameter's index: the third parameter's control is 302 even when the
    // second has no row.
    for (std::size_t position = 0; position < parameters.size(); ++position) {
        Parameter& parameter = *parameters[position];
        if (parameter.getWidget() == ParameterWidget::NoGui) continue;
        addRow(parameter, firstControlId + static_cast<int>(position));
    }
    // A spacer 5 pixels high after the last row.
    grid_->Add(0, 5);

    // Size: the rows' width plus room for the scroll bar, at most 500 high
    panel_->SetSizer(outer);
    // Fit sizes the panel to its rows, and panelSize below is read from that, so this must come
    // first.
    outer->Fit(panel_);
    // Only the minimum here: the frame's size is set once, below. Fitting it
    // to the box now would ask for a client area as narrow as the scrolled
    // window's minimum, and a window manager's borders take all of that.
    frame->SetMinClientSize(box->ComputeFittingClientSize(frame));
    const wxSize panelSize = panel_->GetSize();
    // Without a stored width, the frame takes the rows' width plus 20 pixels for the vertical
    // scroll bar.
    const int width = rect.w > 0.0f ? static_cast<int>(std::lround(rect.w)) : panelSize.x + 20;
    // A panel of 380 by 730 with no stored size gives 400 by 500; the remaining rows are reached
    // by scrolling.
    const int height = rect.h > 0.0f ? static_cast<int>(std::lround(rect.h)) : std::min(panelSize.y, maxAutoHeight);
    // Scrolls vertically only, in 10-pixel steps, over the panel's height divided by 10: a height
    // of 730 gives 73 units. A horizontal unit of 0 means no horizontal scrolling.
    scrolled_->SetScrollbars(0, 10, 0, panelSize.y / 10);
    if (rect.w > 0.0f) {
        // A stored size is the whole frame's (getRect): it must not become
        // the minimum of the client area too, or the status bar would add its
        // height to the frame at every save and reopen.
        frame->SetSize(width, height);
    } else {
        // The box's minimum carries the automatic size, and Fit then grows the frame around it,
        // status bar included.
        box->SetMinSize(width, height);
        box->Fit(frame);
    }
    finishPlacement();

    // Control events reach the frame from the rows; the file selectors and
    // toggles handle their own.
    for (const wxEventTypeTag<wxCommandEvent>& type : {wxEVT_SLIDER, wxEVT_CHECKBOX, wxEVT_COMBOBOX, wxEVT_CHOICE,
                                                        wxEVT_TEXT, wxEVT_TEXT_ENTER, wxEVT_BUTTON})
        frame->Bind(type, &GUIGeneric::onControlEvent, this);
    // URL clicks in text areas arrive as their own event type, so they get a separate handler.
    frame->Bind(wxEVT_TEXT_URL, &GUIGeneric::onTextUrl, this);
}

GUIGeneric::~GUIGeneric() = default;

// Creates the label and control of one parameter and registers the row. If a kind yields no
// control, the grid and both maps stay untouched.
void GUIGeneric::addRow(Parameter& parameter, int controlId) {
    const ParameterWidget kind = parameter.getWidget();
    wxWindow* control = nullptr;
    wxString labelText = wx(parameter.getName());
    int labelFlags = wxALIGN_RIGHT;
    int labelProportion = 1;
    int controlFlags = wxEXPAND;
    int controlProportion = 1;
    switch (kind) {
    case ParameterWidget::Slider: {
        // The normalized value times 255 is truncated before clamping: for example, 0.5 gives 127.
        const int position = clampedSlider(static_cast<long>(parameter.toNormalized() * sliderTop));
        control = new wxSlider(panel_, controlId, position, 0, sliderTop, wxDefaultPosition, wxDefaultSize,
                               wxSL_HORIZONTAL, wxDefaultValidator, wx(parameter.getName()));
        break;
    }
    case ParameterWidget::Checkbox: {
        auto* box = new wxCheckBox(panel_, controlId, wxEmptyString);
        box->SetValue(boolOf(parameter));
        control = box;
        controlFlags = wxALIGN_CENTER;
        break;
    }
    case ParameterWidget::Choice: {
        // The control sorts string choices, so their indices no longer follow the parameter's
        // list. String parameters are therefore selected and written by text, and other parameters
        // by index.
        const bool isString = parameter.getType() == ParameterType::String;
        wxArrayString items;
        for (const std::string& text : parameter.getChoices()) items.Add(wx(text));
        auto* choice = new wxChoice(panel_, controlId, wxDefaultPosition, wxDefaultSize, items,
                                    isString ? wxCB_SORT : 0);
        const std::string text = isString ? textOf(parameter) : std::string();
        // A string parameter with no text yet falls back to its integer value as an index.
        if (isString && !text.empty()) selectText(*choice, text);
        else selectIndex(*choice, intOf(parameter));
        control = choice;
        break;
    }
    case ParameterWidget::TextBox:
        control = new wxTextCtrl(panel_, controlId, wx(textOf(parameter)), wxDefaultPosition, wxDefaultSize,
                                 wxTE_PROCESS_ENTER);
        break;
    case ParameterWidget::TextArea: {
        auto* area = new wxTextCtrl(panel_, controlId, wxEmptyString, wxDefaultPosition, wxSize(300, 190),
                                    wxTE_MULTILINE | wxTE_RICH2 | wxTE_AUTO_URL);
        // The default style is set before the text goes in, so the text takes the small teletype
        // font. ChangeValue sends no wxEVT_TEXT, which would otherwise write the text straight
        // back into the parameter.
        area->SetDefaultStyle(wxTextAttr(*wxBLACK, wxNullColour,
                                         wxFont(8, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL)));
        area->ChangeValue(wx(textOf(parameter)));
        control = area;
        break;
    }
    case ParameterWidget::Button:
        control = new wxButton(panel_, controlId, wx(tr("Send command")));
        break;
    case ParameterWidget::FileSelector:
        control = new FileSelectorPanel(panel_, controlId, parameter);
        break;
    case ParameterWidget::MediaPoolShortcut:
        // This row edits no parameter: a fixed label replaces the parameter's name, and the button
        // only opens the file dialog.
        labelText = wx(tr("Add File(s) to MediaPool"));
        labelFlags = wxEXPAND;
        control = new wxButton(panel_, controlId, wx(tr("Select file(s)")));
        break;
    case ParameterWidget::ToggleButton:
        control = new GUIToggle(panel_, controlId, parameter);
        controlProportion = 0;
        break;
    case ParameterWidget::NoGui:
        return;
    }
    if (!control) return;  // a kind this editor does not know gets no row

    // The maps hold indices rather than pointers into rows_, because push_back may reallocate and
    // move the rows.
    rows_.push_back(Row{parameter.getId(), kind, control});
    rowByControl_[controlId] = rows_.size() - 1;
    rowByParameter_[parameter.getId()] = rows_.size() - 1;
    // Names may be the user's (a group's exported parameters): an "&" is shown, not taken as a mnemonic
    grid_->Add(new wxStaticText(panel_, wxID_ANY, wxControl::EscapeMnemonics(labelText)), labelProportion, labelFlags,
               0);
    grid_->Add(control, controlProportion, controlFlags, 0);
    // The control takes the parameter's enabled state here; refreshParameter and enableControl
    // keep it current afterwards.
    control->Enable(parameter.isEnabled());
}

// Looks up the row from the id an event carries. It returns null for any id no row owns.
const GUIGeneric::Row* GUIGeneric::rowOfControl(int controlId) const {
    auto found = rowByControl_.find(controlId);
    return found == rowByControl_.end() ? nullptr : &rows_[found->second];
}

const GUIGeneric::Row* GUIGeneric::rowOfParameter(int parameterId) const {
    if (!frame()) return nullptr;  // the controls went with the frame
    auto found = rowByParameter_.find(parameterId);
    return found == rowByParameter_.end() ? nullptr : &rows_[found->second];
}

// Returns null when there is no frame or the parameter has no row.
wxWindow* GUIGeneric::controlOf(int parameterId) const {
    const Row* row = rowOfParameter(parameterId);
    return row ? row->control : nullptr;
}

// Returns -1 when there is no frame or the parameter has no row.
int GUIGeneric::controlIdOf(int parameterId) const {
    const Row* row = rowOfParameter(parameterId);
    return row ? row->control->GetId() : -1;
}

// ---------------------------------------------------------------------------
// User to module

void GUIGeneric::onControlEvent(wxCommandEvent& event) {
    // An unknown id is skipped, so the event keeps propagating to other handlers. A known row
    // whose parameter has gone consumes the event silently.
    const Row* row = rowOfControl(event.GetId());
    if (!row) {
        event.Skip();
        return;
    }
    Parameter* parameter = module().getParameter(row->parameterId);
    if (!parameter) return;
    const wxEventType type = event.GetEventType();
    bool edited = false;
    // All bound event types reach this handler, so each kind acts only on its own type.
    switch (row->kind) {
    case ParameterWidget::Slider:
        if (type == wxEVT_SLIDER) {
            const int position = static_cast<wxSlider*>(row->control)->GetValue();
            // Converts the position back to 0 to 1: 128 gives about 0.502, and 255 gives exactly
            // 1.0. A value that fromNormalized refuses is not written, though the edit is still
            // reported.
            const float x = static_cast<float>(position) * (1.0f / static_cast<float>(sliderTop));
            float value = 0.0f;
            if (parameter->fromNormalized(x, value)) parameter->setFloat(value);
            if (wxFrame* frame = this->frame())
                frame->SetStatusText(wx(parameter->getName() + " : " + module().getValueText(*parameter)));
            edited = true;
        }
        break;
    case ParameterWidget::Checkbox:
        if (type == wxEVT_CHECKBOX) {
            parameter->setBool(static_cast<wxCheckBox*>(row->control)->GetValue());
            edited = true;
        }
        break;
    case ParameterWidget::Choice:
        if (type == wxEVT_CHOICE || type == wxEVT_COMBOBOX) {
            auto* choice = static_cast<wxChoice*>(row->control);
            if (parameter->getType() == ParameterType::String)
                parameter->setString(choice->GetStringSelection().utf8_string());
            else
                parameter->setInt(choice->GetSelection());
            edited = true;
        }
        break;
    case ParameterWidget::TextBox:
        // A text box commits only on Enter, whereas a text area commits on every change.
        if (type == wxEVT_TEXT_ENTER) {
            auto* text = static_cast<wxTextCtrl*>(row->control);
            // A refused text gives way to the value the parameter kept.
            if (!parameter->setString(text->GetValue().utf8_string())) text->ChangeValue(wx(textOf(*parameter)));
            edited = true;
        }
        break;
    case ParameterWidget::TextArea:
        if (type == wxEVT_TEXT) {
            parameter->setString(static_cast<wxTextCtrl*>(row->control)->GetValue().utf8_string());
            edited = true;
        }
        break;
    case ParameterWidget::Button:
        if (type == wxEVT_BUTTON) {
            // Each press writes 1; no value is ever written for a release.
            parameter->setInt(1);
            edited = true;
        }
        break;
    case ParameterWidget::MediaPoolShortcut:
        // Loads files but changes no parameter, so no edit is reported.
        if (type == wxEVT_BUTTON) loadIntoMediaPool();
        break;
    default:
        break;
    }
    // One notification per handled edit, sent after the parameter has been written.
    if (edited) notifyUserEdit(*parameter);
}

void GUIGeneric::loadIntoMediaPool() {
    AppConfig& config = AppConfig::instance();
    MediaPool& pool = MediaPool::instance();
    // If the pool's audio wildcard is empty, fileDialogWildcard is called before audioWildcard is
    // read for the dialog.
    if (pool.audioWildcard().empty()) pool.fileDialogWildcard();
    FileDialogs* dialogs = FileDialogs::installed();
    std::vector<std::string> paths;
    // Returns silently when no dialog service is installed, the user cancels, or no path comes
    // back.
    if (!dialogs || !dialogs->chooseFiles(FileDialogKind::OpenSeveral, tr("Open an audio file"),
                                          config.readString("/audio_dir", ""), pool.audioWildcard(), paths) ||
        paths.empty())
        return;
    // The folder of the first chosen file becomes the dialog's start folder next time.
    config.writeString("/audio_dir", FileDialogs::folderOf(paths.front()));
    // Each file is loaded on its own: a failure is reported with its path, and the remaining files
    // still load.
    for (const std::string& path : paths) {
        const std::string reason = loadFailureReason(pool.load(path));
        if (!reason.empty()) UserNotifier::error(tr("Error"), reason + " : " + path);
    }
}

void GUIGeneric::onTextUrl(wxTextUrlEvent& event) {
    const Row* row = rowOfControl(event.GetId());
    // Only a left-button press on a URL inside a text area opens the link. Other mouse actions
    // over the URL bring the same event type.
    if (row && row->kind == ParameterWidget::TextArea && event.GetMouseEvent().LeftDown()) {
        const std::string url =
            static_cast<wxTextCtrl*>(row->control)->GetRange(event.GetURLStart(), event.GetURLEnd()).utf8_string();
        if (EditorDesktop::isOpenableLink(url)) EditorDesktop::current().openLink(url);
    }
    // The event is skipped in every case, so the control's default handling still runs.
    event.Skip();
}

// ---------------------------------------------------------------------------
// Module to user

void GUIGeneric::refreshParameter(int id) {
    // Returns early when there is no frame or no row, or when the module no longer has the
    // parameter.
    const Row* row = rowOfParameter(id);
    Parameter* parameter = module().getParameter(id);
    if (!row || !parameter) return;
    // The enabled state is refreshed on every call, since it can change apart from the value.
    row->control->Enable(parameter->isEnabled());
    switch (row->kind) {
    case ParameterWidget::Slider:
        static_cast<wxSlider*>(row->control)
            ->SetValue(clampedSlider(std::lround(parameter->toNormalized() * sliderTop)));
        break;
    case ParameterWidget::Checkbox:
        static_cast<wxCheckBox*>(row->control)->SetValue(boolOf(*parameter));
        break;
    case ParameterWidget::Choice: {
        auto* choice = static_cast<wxChoice*>(row->control);
        if (parameter->getType() == ParameterType::String) {
            // A string choice's items can change with the parameter, so the list is aligned first
            // and the selection is then made by text.
            bringChoicesInLine(choice, *parameter);
            selectText(*choice, textOf(*parameter));
        } else {
            selectIndex(*choice, intOf(*parameter));
        }
        break;
    }
    case ParameterWidget::TextBox:
    case ParameterWidget::TextArea: {
        auto* text = static_cast<wxTextCtrl*>(row->control);
        const wxString value = wx(textOf(*parameter));
        // Comparing first leaves the control and its caret alone when the text already matches.
        // That is the usual case for a text area, where every keystroke was just written into the
        // parameter.
        if (text->GetValue() != value) text->ChangeValue(value);
        break;
    }
    case ParameterWidget::FileSelector:
        static_cast<FileSelectorPanel*>(row->control)->setFileName(textOf(*parameter));
        break;
    // Buttons, toggle buttons and media-pool shortcuts are not refreshed from the parameter.
    default:
        break;
    }
}

void GUIGeneric::bringChoicesInLine(wxWindow* control, const Parameter& parameter) {
    auto* choice = static_cast<wxChoice*>(control);
    const std::vector<std::string>& texts = parameter.getChoices();
    const unsigned count = choice->GetCount();
    // Only a difference in count triggers work: more texts append the missing ones, and fewer
    // texts delete the extras. Equal counts leave the list as it is, even if the texts differ.
    if (texts.size() > count) {
        for (const std::string& text : texts)
            if (choice->FindString(wx(text), true) == wxNOT_FOUND) choice->Append(wx(text));
    } else if (texts.size() < count) {
        // Walks backwards, so a Delete shifts only items already checked. With items a, b, c and
        // texts a, c: c is kept, b at index 1 is deleted, then a is kept.
        for (unsigned i = count; i-- > 0;) {
            const std::string item = choice->GetString(i).utf8_string();
            if (std::find(texts.begin(), texts.end(), item) == texts.end()) choice->Delete(i);
        }
    }
}

// ---------------------------------------------------------------------------
// Operations modules call

void GUIGeneric::enableControl(int parameterId, bool enabled) {
    // Does nothing without a frame or without a row for the parameter.
    if (const Row* row = rowOfParameter(parameterId)) row->control->Enable(enabled);
}

void GUIGeneric::appendChoice(int parameterId, const std::string& text) {
    const Row* row = rowOfParameter(parameterId);
    // Rows of other kinds ignore the call.
    if (row && row->kind == ParameterWidget::Choice) static_cast<wxChoice*>(row->control)->Append(wx(text));
}

void GUIGeneric::removeChoice(int parameterId, const std::string& text) {
    const Row* row = rowOfParameter(parameterId);
    if (!row || row->kind != ParameterWidget::Choice) return;
    auto* choice = static_cast<wxChoice*>(row->control);
    const int index = choice->FindString(wx(text), true);
    // Removes only the first exact, case-sensitive match.
    if (index != wxNOT_FOUND) choice->Delete(static_cast<unsigned>(index));
}

}  // namespace sarnox
