// The patchbay window: an OpenGL canvas that shows one group of the layout through the scene and edits it.
#pragma once

#include <memory>

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include "patchbay/PatchbayView.h"
#include "engine/GuiIdleListener.h"
#include "engine/TimerRectifier.h"

class wxCommandProcessor;

namespace sarnox {

class Scene;

/// The canvas named "Patchbay" in the main window. What it needs of the
/// shell (title, modified mark, Edit menu, clipboard commands, the drawing
/// switch, hover texts) it asks the installed PatchbayShell. It owns the
/// scene and an explicit OpenGL context, made current only once the canvas
/// is on screen; the first frame with the drawing switch on and a group to
/// show sets OpenGL up
/// and builds the scene, every later setGroup rebuilds it at once.
///
/// Frames: a paint draws when the paint limiter ("/GL/maxFPS", 30 a second)
/// lets it and otherwise schedules one refresh for when it will; a redraw
/// request (patchbayRedrawRequested) is drawn at GUI idle and cleared only
/// once a frame was really drawn, never while a block is being processed; a
/// scene that became dirty without a paint (a module renamed in its editor)
/// is drawn at GUI idle too.
/// A 300 ms timer drives the blink and, with "/GL/timedRefresh" 1, a redraw.
///
/// Mouse and keys go to the scene (motion at most "/GL/maxMouseFPS" times a
/// second, the wheel zooms on every third event). When its command processor
/// is a PatchbayCommandProcessor the patchbay registers itself there, so the
/// link commands draw their cables here. Module types dragged from the palette
/// are placed by its PatchbayDropTarget. GUI thread only.
class Patchbay : public wxGLCanvas, public PatchbayView, public GuiIdleListener {
public:
    /// Menu commands the patchbay handles itself.
    enum : int { idRename = 35000, idSelectAll = 35017 };
    /// The refresh timer and the one-shot timer of a paint the limiter refused.
    enum : int { idRefreshTimer = 2001, idPaintRetryTimer = 2002 };

    Patchbay(wxWindow* parent, wxCommandProcessor* commands, const wxPoint& position, const wxSize& size);
    ~Patchbay() override;

    void setGroup(GizmolGroup* group) override;
    GizmolGroup* shownGroup() const override { return group_; }
    GizmolGroup* getGroup() const { return group_; }
    void refreshView() override { Refresh(); }
    /// Whether the scene has anything selected.
    bool hasSelection() const override;
    /// Whether the clipboard held text when it was last looked at (the shell
    /// has it looked at when one of its menus opens, when its window becomes
    /// active and after the program's own clipboard commands, not on every
    /// click or key).
    bool clipboardHasText() const override { return clipboardHasText_; }
    /// Tells the shell that the Edit menu's answers may have changed
    /// (PatchbayShell::editStateChanged).
    void updateEditMenus() override;
    /// Looks at the clipboard again, then updateEditMenus.
    void clipboardMayHaveChanged() override;
    void onGuiIdle() override;

    /// The scene (made by the constructor).
    Scene* getScene() const { return scene_.get(); }
    wxCommandProcessor* getCommandProcessor() const { return commands_; }
    /// Makes the drawn objects of the group shown anew.
    void rebuildScene();
    /// Draws one frame when it can (no block in progress, on screen, a
    /// context, a group); true when a frame was drawn.
    bool render(bool fromIdle);

    /// Whether the OpenGL set-up still waits for the first frame.
    bool isGlSetUpPending() const { return glSetUpPending_; }
    /// Whether the refresh timer redraws ("/GL/timedRefresh" is 1).
    bool isTimedRefresh() const { return timedRefresh_; }
    /// Frames drawn so far.
    long framesDrawn() const { return framesDrawn_; }
    /// The last mouse position the motion handler processed (window pixels).
    wxPoint lastMousePosition() const { return lastMouse_; }
    /// Wheel events counted towards the next zoom step.
    int wheelCount() const { return wheelCounter_; }

    // Event handlers (public so that tests can drive them with made events).
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onRightUp(wxMouseEvent& event);
    void onLeftDClick(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onMouseWheel(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onTimer(wxTimerEvent& event);
    void onSelectAll(wxCommandEvent& event);

private:
    void onPaintRetry(wxTimerEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    bool sceneNeedsFrame() const;

    wxCommandProcessor* commands_;
    std::unique_ptr<wxGLContext> context_;
    std::unique_ptr<Scene> scene_;
    GizmolGroup* group_ = nullptr;
    bool glSetUpPending_ = true;
    bool mouseCaptured_ = false;
    bool timedRefresh_ = false;
    bool clipboardHasText_ = false;
    int wheelCounter_ = 0;
    int tick_ = 0;
    long framesDrawn_ = 0;
    wxPoint lastMouse_{0, 0};
    std::unique_ptr<TimerRectifier> mouseLimiter_;
    std::unique_ptr<TimerRectifier> paintLimiter_;
    wxTimer refreshTimer_;
    wxTimer paintRetryTimer_;
};

}  // namespace sarnox
