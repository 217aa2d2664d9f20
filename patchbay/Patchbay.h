// The patchbay window: an OpenGL canvas that shows one group of the layout through the scene.
#pragma once

#include <memory>

#include <wx/glcanvas.h>

#include "app/PatchbayView.h"
#include "engine/GuiIdleListener.h"

class wxCommandProcessor;

namespace sarnox {

class Scene;

/// The canvas named "Patchbay" in the main window. It owns the scene; the
/// first paint with drawingEnabled set and a group to show sets OpenGL up and
/// builds the scene, every later setGroup rebuilds it at once. Frames are
/// drawn on paint, on size and, at GUI idle, when a redraw was requested.
/// Mouse and keyboard editing are not handled here yet. GUI thread only.
class Patchbay : public wxGLCanvas, public PatchbayView, public GuiIdleListener {
public:
    Patchbay(wxWindow* parent, wxCommandProcessor* commands, const wxPoint& position, const wxSize& size);
    ~Patchbay() override;

    void setGroup(GizmolGroup* group) override;
    GizmolGroup* shownGroup() const override { return group_; }
    void refreshView() override { Refresh(); }
    void onGuiIdle() override;

    /// The scene (made by the constructor).
    Scene* getScene() const { return scene_.get(); }
    /// Makes the drawn objects of the group shown.
    void rebuildScene();
    /// Draws one frame when it can (no block in progress, a context, a group).
    void render();

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);

    wxCommandProcessor* commands_;
    std::unique_ptr<wxGLContext> context_;
    std::unique_ptr<Scene> scene_;
    GizmolGroup* group_ = nullptr;
    bool glSetUpPending_ = true;
};

}  // namespace sarnox
