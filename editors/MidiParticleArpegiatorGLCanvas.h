// MidiParticleArpegiatorGLCanvas: the OpenGL view of the particle arpeggiator's particles, spheres and floor.
#pragma once

#include <array>
#include <memory>

#include <wx/glcanvas.h>

#include "engine/Trackball.h"
#include "midi/ParticleSimulation.h"

struct GLUquadric;

namespace sarnox {

class MidiParticleArpegiator;

/// Draws the module's particles (one smoothed, blended point each), the
/// obstacle sphere (lit, green, while "Show Balls" is on) and the floor
/// quad, in perspective (45 degrees, aspect 1) from 7 units away, turned by
/// a trackball rotation that dragging with any mouse button changes.
///
/// The canvas owns no particle state: each paint copies the module's
/// particles under the module's model lock and reads the parameters as
/// they are. Its GL context is its own, made on the first paint.
/// GUI thread only.
class MidiParticleArpegiatorGLCanvas : public wxGLCanvas {
public:
    /// The window name.
    static constexpr const char* windowName = "MidiParticleArpegiatorGLCanvas";
    /// Field of view in degrees and the camera's place along z.
    static constexpr float fieldOfViewDegrees = 45.0f;
    static constexpr float cameraZ = -7.0f;

    /// A canvas of the given size on the parent (RGBA, double-buffered,
    /// depth buffer), the identity rotation. GUI thread; takes no lock.
    MidiParticleArpegiatorGLCanvas(MidiParticleArpegiator& module, wxWindow* parent, wxWindowID id,
                                   const wxPoint& position, const wxSize& size, long style);
    ~MidiParticleArpegiatorGLCanvas() override;

    /// Forgets the module: later paints only clear (the editor calls it
    /// before the module deletes it). GUI thread; takes no lock.
    void detach() { module_ = nullptr; }

    /// The view's rotation. GUI thread; takes no lock.
    const Quaternion& rotation() const { return rotation_; }
    /// The last mouse position seen, in client pixels. GUI thread; takes no lock.
    float lastMouseX() const { return lastX_; }
    float lastMouseY() const { return lastY_; }
    /// Frames drawn so far. GUI thread; takes no lock.
    long framesDrawn() const { return framesDrawn_; }

    /// Draws one frame now when the canvas is on screen; false otherwise.
    /// GUI thread; takes the module's model lock.
    bool render();

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onMouse(wxMouseEvent& event);
    void initGL();
    void draw();

    MidiParticleArpegiator* module_;
    std::unique_ptr<wxGLContext> context_;
    GLUquadric* quadric_ = nullptr;
    bool glStatePending_ = true;
    Quaternion rotation_;
    float lastX_ = 0.0f;
    float lastY_ = 0.0f;
    long framesDrawn_ = 0;
    std::array<ParticleSimulation::Particle, ParticleSimulation::slotCount> particles_{};
};

}  // namespace sarnox
