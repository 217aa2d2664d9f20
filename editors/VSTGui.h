// VSTGui: the window of a plug-in's own editor, with the program choice and the bank buttons above it.
#pragma once

#include <memory>
#include <string>

#include <wx/frame.h>

#include "vst/VstEditorWindow.h"

class wxChoice;
class wxButton;
class wxPanel;
class wxKeyEvent;

namespace sarnox {

class GizmolVST;

/// The editor window of a plug-in module whose plug-in has its own editor.
/// Across the top, a strip as high as its tallest control needs: the program
/// choice (id 9999) at its left, at least 120 wide, then 20 pixels on, the
/// Load (id 10000) and Save (id 10001) bank buttons side by side, each at
/// least 40 wide; every control at least as large as its text needs and
/// centred in the strip's height. Right below the strip, the panel that holds
/// the plug-in's editor (an X window the plug-in's editor window is a child of).
/// Choosing a program, the buttons, key presses on the panel and the window's
/// idle time go to the module; the close box hides the window, which lives
/// until the module deletes it. GUI thread.
class VSTGui : public VstEditorWindow, public wxFrame {
public:
    static constexpr int kProgramChoiceId = 9999;
    static constexpr int kLoadButtonId = 10000;
    static constexpr int kSaveButtonId = 10001;

    /// module: the window's module (not owned; may be null). The frame takes
    /// the shell's editor frame style (EditorShell; style is not used) and the
    /// outer size of an editor of editorSize (VstEditorWindow); the editor
    /// panel takes editorSize. GUI thread.
    VSTGui(GizmolVST* module, wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
           const wxSize& editorSize, long style, const wxString& name);
    ~VSTGui() override;

    // GizmolGUI
    int getWidth() override;
    int getHeight() override;
    int getX() override;
    int getY() override;
    /// The frame's position and size, stored and returned.
    Geometry& getRect() override;
    /// Stores the rectangle and moves and sizes the frame to it (whole pixels).
    void setRect(const Geometry& rect) override;
    /// Shows (raised, with the focus) or hides the frame.
    void show(bool show) override;
    void setTitle(const std::string& title) override;

    // VstEditorWindow
    int toolStripHeight() override;
    std::uintptr_t editorParentHandle() override;
    void setEditorSize(int width, int height) override;
    void setFrameClientSize(int width, int height) override;
    void clearPrograms() override;
    void appendProgram(const std::string& name) override;
    int programCount() override;
    int selectedProgram() override;
    void selectProgram(int index) override;
    void enablePrograms(bool enabled) override;

    /// A key-down or key-up event for the plug-in's editor: false for
    /// character events, with Control, Shift or Alt held, and without a
    /// module; else the module's sendEditorKey with the key's character and
    /// virtual key, true when the editor used it.
    bool handleKey(wxKeyEvent& event);

    /// Asks for a bank file ("Select a file", starting in "/vstbanks_dir");
    /// when the user confirms, remembers its folder there and loads the bank
    /// into the plug-in (load true; the program choice is then filled again)
    /// or saves the plug-in's bank (VstBankFile).
    void runBankAction(bool load);

    wxPanel* editorPanel() const { return editorPanel_; }
    wxChoice* programChoice() const { return programChoice_; }
    wxButton* loadButton() const { return loadButton_; }
    wxButton* saveButton() const { return saveButton_; }

private:
    void onKey(wxKeyEvent& event);
    /// Sizes and places the strip's controls for their texts and puts the
    /// panel right below them. Changed program names (they set the choice's
    /// width) are laid out at the next idle time or showing.
    void layoutStrip();

    wxPanel* editorPanel_ = nullptr;
    wxChoice* programChoice_ = nullptr;
    wxButton* loadButton_ = nullptr;
    wxButton* saveButton_ = nullptr;
    GizmolVST* module_ = nullptr;
    int stripHeight_ = 0;
    bool stripOutOfDate_ = false;
    bool selectFirstProgram_ = true;
};

/// The editor window for a plug-in module with its own editor: parented to
/// the shell's editor parent (EditorShell), titled with the module's name, named
/// "frame", at the position of the module's editor rectangle, its panel of
/// the plug-in's editor size. The GUI's EditorFactory answers
/// a GizmolVST of GUI kind Own with it. GUI thread.
std::unique_ptr<GizmolGUI> makeVstEditor(GizmolVST& module);

}  // namespace sarnox
