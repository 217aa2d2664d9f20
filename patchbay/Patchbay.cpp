#include "patchbay/Patchbay.h"

#include <GL/gl.h>

#include <wx/dcclient.h>

#include "app/DrawingEnabled.h"
#include "engine/Gizmol.h"
#include "engine/GuiIdleGenerator.h"
#include "io/devices/DeviceCallbackState.h"
#include "patchbay/Scene.h"

namespace sarnox {

namespace {

wxGLAttributes canvasAttributes() {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    return attributes;
}

}  // namespace

Patchbay::Patchbay(wxWindow* parent, wxCommandProcessor* commands, const wxPoint& position, const wxSize& size)
    : wxGLCanvas(parent, canvasAttributes(), wxID_ANY, position, size, wxWANTS_CHARS, "Patchbay"),
      commands_(commands),
      scene_(std::make_unique<Scene>(commands, nullptr)) {
    Bind(wxEVT_PAINT, &Patchbay::onPaint, this);
    Bind(wxEVT_SIZE, &Patchbay::onSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    GuiIdleGenerator::instance().addListener(this);
}

Patchbay::~Patchbay() {
    GuiIdleGenerator::instance().removeListener(this);
    if (context_) SetCurrent(*context_);
    scene_.reset();
}

void Patchbay::setGroup(GizmolGroup* group) {
    group_ = group;
    scene_->reset(group);
    if (!glSetUpPending_) rebuildScene();
    Refresh(false);
}

void Patchbay::rebuildScene() {
    if (!group_) return;
    scene_->buildFromGroup();
}

void Patchbay::render() {
    if (DeviceCallbackState::blockInProgress()) return;
    if (!IsShownOnScreen()) return;
    if (!context_) context_ = std::make_unique<wxGLContext>(this);
    if (!context_->IsOK()) return;
    SetCurrent(*context_);
    if (glSetUpPending_) {
        if (!drawingEnabled.load() || !group_) return;
        scene_->initGL();
        rebuildScene();
        glSetUpPending_ = false;
        const wxSize size = GetClientSize();
        scene_->resizeViewport(size.x, size.y);
    }
    scene_->drawFrame();
    glFlush();
    SwapBuffers();
}

void Patchbay::onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    render();
}

void Patchbay::onSize(wxSizeEvent& event) {
    event.Skip();
    if (glSetUpPending_ || !context_ || !IsShownOnScreen()) return;
    SetCurrent(*context_);
    const wxSize size = GetClientSize();
    scene_->resizeViewport(size.x, size.y);
    Refresh(false);
}

void Patchbay::onGuiIdle() {
    if (!patchbayRedrawRequested.load()) return;
    // The request stays until a frame was really drawn.
    if (glSetUpPending_ || DeviceCallbackState::blockInProgress()) return;
    render();
    patchbayRedrawRequested.store(false);
}

}  // namespace sarnox
