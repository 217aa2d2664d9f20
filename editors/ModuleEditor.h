// ModuleEditor: the common part of module editor windows (frame, place, showing, title, change record, idle refresh).
#pragma once

#include <string>

#include <wx/event.h>
#include <wx/weakref.h>

#include "editors/ChangedParameters.h"
#include "engine/GizmolGUI.h"
#include "engine/GuiIdleListener.h"

class wxFrame;
class wxCloseEvent;

namespace sarnox {

class Gizmol;
class Parameter;

/// The base of editor windows that edit one module's parameters.
///
/// It makes its own frame (parent and style: the installed EditorShell's
/// editorParent and editorFrameStyle; title: the module's name) and owns it: closing the frame only hides it,
/// and the frame goes when the editor goes, which happens only with the
/// module (Gizmol::destroyGui detaches the editor under the engine lock
/// before deleting it, so no setter reaches a deleted editor).
///
/// Parameter changes reach onParameterChanged from the module's setters on
/// whatever thread made them; they are only marked (ChangedParameters, no
/// allocation, no lock), and the next GUI idle shows them through
/// refreshParameter, whether the frame is shown or hidden. A value the user
/// sets in the editor is written into the Parameter directly and announced
/// with notifyUserEdit, so it is not marked back to the control that made it.
class ModuleEditor : public wxEvtHandler, public GizmolGUI, public GuiIdleListener {
public:
    /// Makes the frame at the rectangle's place when x and y are both above 0
    /// (the default place otherwise) and at the toolkit's default size; the
    /// derived editor builds the content and then calls finishPlacement.
    /// Watches every parameter the module has now. GUI thread; takes no lock.
    ModuleEditor(Gizmol& module, const Geometry& rect);
    /// Destroys the frame. GUI thread; takes no lock.
    ~ModuleEditor() override;

    /// The frame's size and position (0 once the toolkit destroyed it). GUI thread; takes no lock.
    int getWidth() override;
    int getHeight() override;
    int getX() override;
    int getY() override;
    /// Reads the frame's place and size into the stored rectangle and returns it. GUI thread; takes no lock.
    Geometry& getRect() override;
    /// Moves and sizes the frame (values rounded); the stored rectangle
    /// follows at the next getRect. GUI thread; takes no lock.
    void setRect(const Geometry& rect) override;
    /// Shows (raised, with the focus) or hides the frame. GUI thread; takes no lock.
    void show(bool show) override;
    /// The frame's title. GUI thread; takes no lock.
    void setTitle(const std::string& title) override;

    /// Marks the parameter for the next idle refresh. Any thread; lock-free.
    void onParameterChanged(Parameter& parameter) override;
    /// Shows every marked parameter again and repaints the frame. GUI thread; takes no lock.
    void onGuiIdle() override;

    /// The frame (null once the toolkit destroyed it). GUI thread; takes no lock.
    wxFrame* frame() const { return frame_.get(); }
    /// The module edited. GUI thread; takes no lock.
    Gizmol& module() const { return module_; }

    /// After a user edit wrote a parameter: the owner hears of the change
    /// (its reaction and the parameter links run), and the layout shown is
    /// marked modified (EditorShell::markShownLayoutModified). GUI thread;
    /// takes no lock.
    static void notifyUserEdit(Parameter& parameter);

protected:
    /// Shows the parameter's current state in its controls (ids without a
    /// control are the derived editor's to skip). GUI thread; takes no lock.
    virtual void refreshParameter(int id) = 0;

    /// Once the frame's size is final: widens it to its title unless the
    /// rectangle gave a size (widenToTitle), then centres it on its parent
    /// unless the rectangle gave a place. GUI thread; takes no lock.
    void finishPlacement();

    /// Widens a frame narrower than its title needs (the title in a bold face
    /// and the window manager's buttons beside it) to that width, at most
    /// maxAutoWidth: a frame sized to a few controls would show a long module
    /// name cut. GUI thread; takes no lock.
    void widenToTitle();

    /// The widest a frame makes itself for its title, in pixels (a small screen's width).
    static constexpr int maxAutoWidth = 1024;
    /// What a window manager's title bar takes beside the title, in pixels.
    static constexpr int titleBarButtonsWidth = 100;

    /// The rectangle the editor was built from.
    const Geometry& builtFrom() const { return builtFrom_; }

private:
    void onClose(wxCloseEvent& event);

    Gizmol& module_;
    Geometry builtFrom_;
    wxWeakRef<wxFrame> frame_;
    ChangedParameters changed_;
};

}  // namespace sarnox
