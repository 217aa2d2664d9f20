// The common part of module editor windows: the frame, its place, showing and hiding, and the idle refresh.
//
// Implementation notes. onParameterChanged is the one operation the
// processing thread reaches (through a module's setters inside a block); it
// only marks ChangedParameters. The module reads its editor pointer under the
// engine lock and Gizmol::destroyGui takes the editor out under that lock
// before deleting it, so a block never calls into an editor being deleted.
// The frame is a child of the shell's window (EditorShell::editorParent):
// when the toolkit destroys it with its parent first, the weak reference
// empties and the editor carries on without a frame.
#include "editors/ModuleEditor.h"

#include "platform/WxText.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/frame.h>

#include "editors/EditorShell.h"
#include "engine/Gizmol.h"
#include "engine/Parameter.h"

namespace sarnox {

namespace {

int rounded(float value) { return static_cast<int>(std::lround(value)); }

std::vector<int> parameterIds(const Gizmol& module) {
    std::vector<Parameter*> parameters;
    module.getParameters(parameters);
    std::vector<int> ids;
    ids.reserve(parameters.size());
    for (Parameter* parameter : parameters) ids.push_back(parameter->getId());
    return ids;
}

bool placeGiven(const Geometry& rect) { return rect.x > 0.0f && rect.y > 0.0f; }

}  // namespace

ModuleEditor::ModuleEditor(Gizmol& module, const Geometry& rect)
    : module_(module), builtFrom_(rect), changed_(parameterIds(module)) {
    rect_ = rect;
    const wxPoint position = placeGiven(rect) ? wxPoint(rounded(rect.x), rounded(rect.y)) : wxDefaultPosition;
    const EditorShell& shell = EditorShell::current();
    frame_ = new wxFrame(shell.editorParent(), wxID_ANY, wx(module.getName()), position, wxDefaultSize,
                         shell.editorFrameStyle());
    frame_->Bind(wxEVT_CLOSE_WINDOW, &ModuleEditor::onClose, this);
}

ModuleEditor::~ModuleEditor() {
    if (wxFrame* frame = frame_.get()) {
        frame->Unbind(wxEVT_CLOSE_WINDOW, &ModuleEditor::onClose, this);
        frame->Hide();
        frame->Destroy();
    }
}

void ModuleEditor::finishPlacement() {
    wxFrame* frame = frame_.get();
    if (!frame) return;
    if (builtFrom_.w <= 0.0f) widenToTitle();
    if (!placeGiven(builtFrom_)) frame->CentreOnParent(wxBOTH);
}

void ModuleEditor::widenToTitle() {
    wxFrame* frame = frame_.get();
    if (!frame) return;
    wxFont titleFont = frame->GetFont().Bold();
    int titleWidth = 0;
    int titleHeight = 0;
    frame->GetTextExtent(frame->GetTitle(), &titleWidth, &titleHeight, nullptr, nullptr, &titleFont);
    const int wanted = std::min(titleWidth + titleBarButtonsWidth, maxAutoWidth);
    const wxSize size = frame->GetSize();
    if (size.x < wanted) frame->SetSize(wanted, size.y);
}

int ModuleEditor::getWidth() { return frame_ ? frame_->GetSize().x : 0; }
int ModuleEditor::getHeight() { return frame_ ? frame_->GetSize().y : 0; }
int ModuleEditor::getX() { return frame_ ? frame_->GetPosition().x : 0; }
int ModuleEditor::getY() { return frame_ ? frame_->GetPosition().y : 0; }

Geometry& ModuleEditor::getRect() {
    if (wxFrame* frame = frame_.get()) {
        const wxRect place = frame->GetRect();
        rect_.x = static_cast<float>(place.x);
        rect_.y = static_cast<float>(place.y);
        rect_.w = static_cast<float>(place.width);
        rect_.h = static_cast<float>(place.height);
    }
    return rect_;
}

void ModuleEditor::setRect(const Geometry& rect) {
    if (wxFrame* frame = frame_.get())
        frame->SetSize(rounded(rect.x), rounded(rect.y), rounded(rect.w), rounded(rect.h));
}

void ModuleEditor::show(bool show) {
    if (wxFrame* frame = frame_.get()) {
        if (wxWindow* parent = frame->GetParent()) frame->SetBackgroundColour(parent->GetBackgroundColour());
        frame->Show(show);
        if (show) {
            frame->Raise();
            frame->SetFocus();
        }
    }
    shown_ = show;
}

void ModuleEditor::setTitle(const std::string& title) {
    if (wxFrame* frame = frame_.get()) frame->SetTitle(wx(title));
}

void ModuleEditor::onParameterChanged(Parameter& parameter) { changed_.mark(parameter.getId()); }

void ModuleEditor::onGuiIdle() {
    if (!changed_.pending()) return;
    // Without its frame (the toolkit destroyed it with the main window) the
    // controls are gone too: the changes are only taken off the record.
    if (!frame_) {
        changed_.drain([](int) {});
        return;
    }
    const std::size_t shown = changed_.drain([this](int id) { refreshParameter(id); });
    if (shown > 0) frame_->Refresh(true);
}

void ModuleEditor::notifyUserEdit(Parameter& parameter) {
    if (ParameterSource* owner = parameter.getOwner()) owner->notifyParameterChanged(parameter.getId());
    EditorShell::current().markShownLayoutModified();
}

void ModuleEditor::onClose(wxCloseEvent& event) {
    // Closing only hides: the frame lives as long as the module.
    if (event.CanVeto()) {
        event.Veto();
        show(false);
        return;
    }
    // A close that cannot be refused (the toolkit tearing the program down)
    // takes the frame; the weak reference lets the editor know.
    event.Skip();
}

}  // namespace sarnox
