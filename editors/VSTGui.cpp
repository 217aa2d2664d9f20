// VSTGui: the window of a plug-in's own editor, with the program choice and the bank buttons above it.
#include "editors/VSTGui.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>

#include "editors/EditorShell.h"
#include "editors/VstNativeParent.h"
#include "platform/AppConfig.h"
#include "platform/FileDialogs.h"
#include "platform/Translation.h"
#include "vst/GizmolVST.h"
#include "vst/VstBankFile.h"
#include "vst/VstKeyTable.h"

namespace sarnox {

namespace {

// The strip's smallest control sizes and the room between the choice and the buttons.
constexpr int kChoiceMinWidth = 120;
constexpr int kButtonMinWidth = 40;
constexpr int kControlMinHeight = 20;
constexpr int kChoiceToButtonsGap = 20;

// Plug-ins name their programs in UTF-8 or in Latin-1.
wxString programText(const std::string& name) {
    // wxString::FromUTF8 gives an empty string for bytes that are not valid UTF-8, so a non-empty
    // name that comes back empty is read again as Latin-1, where every byte is a character.
    wxString text = wxString::FromUTF8(name);
    if (text.empty() && !name.empty()) text = wxString(name.c_str(), wxConvISO8859_1);
    return text;
}

}  // namespace

// The frame's style comes from EditorShell rather than from the style argument, and the frame is
// sized only after the strip is laid out.
VSTGui::VSTGui(GizmolVST* module, wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
               const wxSize& editorSize, long /*style*/, const wxString& name)
    : wxFrame(parent, id, title, position, wxDefaultSize, EditorShell::current().editorFrameStyle(), name),
      module_(module) {
    // The panel the plug-in's own editor is placed in (editorParentHandle hands out its native
    // handle); it sits below the strip.
    editorPanel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, editorSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    programChoice_ = new wxChoice(this, kProgramChoiceId);
    loadButton_ = new wxButton(this, kLoadButtonId, wxString::FromUTF8(tr("Load")), wxDefaultPosition,
                               wxDefaultSize, wxBU_EXACTFIT);
    saveButton_ = new wxButton(this, kSaveButtonId, wxString::FromUTF8(tr("Save")), wxDefaultPosition,
                               wxDefaultSize, wxBU_EXACTFIT);
    // Four children: the frame leaves their places alone (it fills the client
    // area only with a single child).
    layoutStrip();
    // The frame is the editor's size plus the strip's height plus fixed extras for the frame.
    SetSize(editorSize.x + kFrameExtraWidth, stripHeight_ + editorSize.y + kFrameExtraHeight);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { runBankAction(true); }, kLoadButtonId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { runBankAction(false); }, kSaveButtonId);
    Bind(
        wxEVT_CHOICE,
        [this](wxCommandEvent& event) {
            // The choice's index goes to chooseProgram; with no module, the choice only changes
            // what it shows.
            if (module_) module_->chooseProgram(programChoice_->GetSelection());
            event.Skip();
        },
        kProgramChoiceId);
    // Bound on both the frame and the editor panel, so a key reaching either goes to the plug-in
    // first.
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(editorPanel_)}) {
        window->Bind(wxEVT_KEY_DOWN, &VSTGui::onKey, this);
        window->Bind(wxEVT_KEY_UP, &VSTGui::onKey, this);
    }
    // Each idle event lays the strip out again if program names changed since the last layout,
    // then lets the module do its idle work.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        if (stripOutOfDate_) layoutStrip();
        if (module_) module_->idle();
        event.Skip();
    });
    // The close box only hides: the module deletes the window.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { show(false); });
}

// The window is forgotten only when the module still points at it, so a module that has another
// editor window keeps that one.
VSTGui::~VSTGui() {
    // Deleted by the toolkit (its parent went first): the module lets go of it.
    if (module_ && module_->getEditorWindow() == this) module_->forgetEditorWindow();
}

// ---- GizmolGUI ----

int VSTGui::getWidth() { return GetSize().x; }
int VSTGui::getHeight() { return GetSize().y; }
int VSTGui::getX() { return GetPosition().x; }
int VSTGui::getY() { return GetPosition().y; }

// Read fresh from the frame at each call; the reference is to the member, which the next getRect
// or setRect overwrites.
Geometry& VSTGui::getRect() {
    const wxPoint position = GetPosition();
    const wxSize size = GetSize();
    rect_ = Geometry(static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(size.x),
                     static_cast<float>(size.y));
    return rect_;
}

void VSTGui::setRect(const Geometry& rect) {
    rect_ = rect;
    // wxSIZE_ALLOW_MINUS_ONE makes -1 a real coordinate or size instead of meaning "keep the
    // current one".
    SetSize(static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(rect.y)),
            static_cast<int>(std::lround(rect.w)), static_cast<int>(std::lround(rect.h)), wxSIZE_ALLOW_MINUS_ONE);
}

void VSTGui::show(bool show) {
    // A strip left stale by program changes is laid out before the frame appears.
    if (show && stripOutOfDate_) layoutStrip();
    Show(show);
    if (show) {
        Raise();
        SetFocus();
    }
    shown_ = show;
}

void VSTGui::setTitle(const std::string& title) { SetTitle(wxString::FromUTF8(title)); }

// ---- VstEditorWindow ----

int VSTGui::toolStripHeight() { return stripHeight_; }

std::uintptr_t VSTGui::editorParentHandle() { return vstNativeParentOf(*editorPanel_); }

void VSTGui::setEditorSize(int width, int height) {
    // Keeps the panel where the strip put it and changes only its size.
    editorPanel_->SetSize(editorPanel_->GetPosition().x, editorPanel_->GetPosition().y, width, height);
}

void VSTGui::setFrameClientSize(int width, int height) { SetClientSize(width, height); }

void VSTGui::clearPrograms() {
    programChoice_->Clear();
    selectFirstProgram_ = true;
    stripOutOfDate_ = true;
}

void VSTGui::appendProgram(const std::string& name) {
    programChoice_->Append(programText(name));
    if (selectFirstProgram_) {
        programChoice_->SetSelection(static_cast<int>(programChoice_->GetCount()) - 1);
        selectFirstProgram_ = false;
    }
    // Laid out once the names are in: the choice measures all of them each time.
    stripOutOfDate_ = true;
}

int VSTGui::programCount() { return static_cast<int>(programChoice_->GetCount()); }

int VSTGui::selectedProgram() { return programChoice_->GetSelection(); }

void VSTGui::selectProgram(int index) {
    // An index outside 0..count − 1 clears the selection (wxNOT_FOUND).
    programChoice_->SetSelection(index >= 0 && index < programCount() ? index : wxNOT_FOUND);
}

void VSTGui::enablePrograms(bool enabled) { programChoice_->Enable(enabled); }

// ---- The strip ----

void VSTGui::layoutStrip() {
    // A control's best size, but never under the minimums: a choice whose best size is 90 × 18
    // gets 120 × 20.
    auto sizeOf = [](wxWindow* control, int minWidth) {
        const wxSize best = control->GetBestSize();
        return wxSize(std::max(minWidth, best.x), std::max(kControlMinHeight, best.y));
    };
    const wxSize choiceSize = sizeOf(programChoice_, kChoiceMinWidth);
    const wxSize loadSize = sizeOf(loadButton_, kButtonMinWidth);
    const wxSize saveSize = sizeOf(saveButton_, kButtonMinWidth);
    stripHeight_ = std::max({choiceSize.y, loadSize.y, saveSize.y});

    // Left to right, each centred in the strip's height.
    auto place = [this](wxWindow* control, int x, const wxSize& size) {
        // Vertical centring: in a strip 28 high, a 24-high button sits at y 2.
        control->SetSize(x, (stripHeight_ - size.y) / 2, size.x, size.y);
    };
    // With a 120-wide choice, Load starts at 140, and a 40-wide Load puts Save at 180, right
    // against it.
    const int loadX = choiceSize.x + kChoiceToButtonsGap;
    place(programChoice_, 0, choiceSize);
    place(loadButton_, loadX, loadSize);
    place(saveButton_, loadX + loadSize.x, saveSize);
    editorPanel_->Move(0, stripHeight_);
    stripOutOfDate_ = false;
}

// ---- Keys and banks ----

bool VSTGui::handleKey(wxKeyEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP) return false;
    // Keys held with Control, Shift or Alt are never sent to the plug-in, so they stay with the
    // toolkit.
    if (event.ControlDown() || event.ShiftDown() || event.AltDown()) return false;
    if (!module_) return false;
    const VstKey key = vstKeyForToolkitKey(event.GetKeyCode());
    // A non-zero answer from sendEditorKey counts as the plug-in having taken the key.
    return module_->sendEditorKey(key.character, key.virtualKey, 0.0f, type == wxEVT_KEY_DOWN) != 0;
}

void VSTGui::onKey(wxKeyEvent& event) {
    // A key the plug-in's editor does not take goes on to the toolkit.
    event.Skip(!handleKey(event));
}

void VSTGui::runBankAction(bool load) {
    FileDialogs* dialogs = FileDialogs::installed();
    // Without an installed FileDialogs there is no way to pick a file, so nothing happens.
    if (!dialogs) return;
    AppConfig& config = AppConfig::instance();
    const std::string folder = config.readString("/vstbanks_dir", "");
    std::vector<std::string> paths;
    // Cancelling, or a dialog that returns no path, ends here with the stored folder unchanged.
    if (!dialogs->chooseFiles(load ? FileDialogKind::Open : FileDialogKind::Save, tr("Select a file"), folder,
                              "fxb files (*.fxb)|*.fxb", paths) ||
        paths.empty())
        return;
    // The folder of the first path is kept for the next dialog, even when the module is gone.
    config.writeString("/vstbanks_dir", std::filesystem::path(paths.front()).parent_path().string());
    if (!module_) return;
    if (!load) {
        // A name typed without an extension takes the one the dialog offers
        std::string path = paths.front();
        // "bank" becomes "bank.fxb"; "bank.txt" is saved as typed.
        if (!std::filesystem::path(path).has_extension()) path += ".fxb";
        VstBankFile::save(*module_, path);
        return;
    }
    // Only a finished load refills the program names, so the choice then shows the bank's
    // programs.
    if (VstBankFile::load(*module_, paths.front()) == VstBankFile::Transfer::Done) module_->fillProgramNames();
}

// ---- The factory's part ----

std::unique_ptr<GizmolGUI> makeVstEditor(GizmolVST& module) {
    const ERect& rect = module.getEditorRect();
    // A rectangle whose right or bottom lies before its left or top gives 0, not a negative size.
    const int width = std::max(0, rect.right - rect.left);
    const int height = std::max(0, rect.bottom - rect.top);
    const Geometry& place = module.getGuiRect();
    // The position comes from the module's stored GUI rectangle, rounded; the size comes from the
    // plug-in's editor rectangle.
    const wxPoint position(static_cast<int>(std::lround(place.x)), static_cast<int>(std::lround(place.y)));
    const EditorShell& shell = EditorShell::current();
    return std::make_unique<VSTGui>(&module, shell.editorParent(), wxID_ANY, wxString::FromUTF8(module.getName()),
                                    position, wxSize(width, height), shell.editorFrameStyle(), "frame");
}

}  // namespace sarnox
