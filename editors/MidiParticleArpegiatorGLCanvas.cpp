// The particle arpeggiator's OpenGL view: particles, obstacle sphere and floor, turned by dragging.
#include "editors/MidiParticleArpegiatorGLCanvas.h"

#include <algorithm>

#include <GL/gl.h>
#include <GL/glu.h>
#include <wx/dcclient.h>

#include "midi/MidiParticleArpegiator.h"

namespace sarnox {

namespace {

// The attribute list asks for RGBA colour, double buffering and a 16-bit depth buffer; EndList
// closes the list for the wxGLCanvas constructor.
wxGLAttributes canvasAttributes() {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    return attributes;
}

// RGB triples passed to glColor3fv for the floor quad and the obstacle sphere.
constexpr float floorColour[3] = {0.0f, 0.5f, 1.0f};
constexpr float sphereColour[3] = {0.0f, 1.0f, 0.5f};

}  // namespace

// The rotation starts from a trackball call whose start and end points are both the centre, a drag
// of length zero.
MidiParticleArpegiatorGLCanvas::MidiParticleArpegiatorGLCanvas(MidiParticleArpegiator& module, wxWindow* parent,
                                                               wxWindowID id, const wxPoint& position,
                                                               const wxSize& size, long style)
    : wxGLCanvas(parent, canvasAttributes(), id, position, size, style, windowName),
      module_(&module),
      rotation_(trackballRotation(0.0f, 0.0f, 0.0f, 0.0f)) {
    Bind(wxEVT_PAINT, &MidiParticleArpegiatorGLCanvas::onPaint, this);
    Bind(wxEVT_SIZE, &MidiParticleArpegiatorGLCanvas::onSize, this);
    // The empty handler stops the toolkit from erasing the window, which every frame clears anyway
    // with glClear.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    // Every mouse event goes to onMouse, so the last position follows the pointer even without a
    // button held; a drag with any button turns the view.
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
          wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW,
          wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &MidiParticleArpegiatorGLCanvas::onMouse, this);
}

MidiParticleArpegiatorGLCanvas::~MidiParticleArpegiatorGLCanvas() {
    // The quadric exists only if a frame was drawn with the sphere shown, so it may still be null
    // here.
    if (quadric_) gluDeleteQuadric(quadric_);
}

void MidiParticleArpegiatorGLCanvas::onPaint(wxPaintEvent&) {
    // The paint context validates the update region whether or not a frame is drawn.
    wxPaintDC dc(this);
    render();
}

void MidiParticleArpegiatorGLCanvas::onSize(wxSizeEvent& event) {
    // Skip lets the default size handling run; Refresh(false) asks for a repaint without erasing
    // first.
    event.Skip();
    Refresh(false);
}

void MidiParticleArpegiatorGLCanvas::onMouse(wxMouseEvent& event) {
    const float x = static_cast<float>(event.GetX());
    const float y = static_cast<float>(event.GetY());
    // Only motion with a button held rotates; other events just record the position below.
    if (event.Dragging()) {
        const wxSize client = GetClientSize();
        const float w = static_cast<float>(client.x);
        const float h = static_cast<float>(client.y);
        // A zero-sized client area would divide by zero, so such drags are ignored.
        if (w > 0.0f && h > 0.0f) {
            // Pixels map to the range -1..1 with y flipped: in a 300-pixel-wide window x = 0 gives
            // -1, x = 150 gives 0 and x = 300 gives 1, and y = 0 (the top edge) gives +1.
            const Quaternion increment = trackballRotation((2.0f * lastX_ - w) / w, (h - 2.0f * lastY_) / h,
                                                           (2.0f * x - w) / w, (h - 2.0f * y) / h);
            // Combines the drag increment with the current rotation and writes the result back
            // into rotation_.
            addQuaternions(increment, rotation_, rotation_);
            Refresh(false);
        }
    }
    // The position is stored on every event, so the next drag increment starts where the pointer
    // last was.
    lastX_ = x;
    lastY_ = y;
}

bool MidiParticleArpegiatorGLCanvas::render() {
    // A hidden canvas does no GL work; the context is made lazily on the first render that gets
    // past this check.
    if (!IsShownOnScreen()) return false;
    if (!context_) context_ = std::make_unique<wxGLContext>(this);
    // A context that is not OK is kept, so every later render also returns false without drawing.
    if (!context_->IsOK()) return false;
    SetCurrent(*context_);
    // The fixed GL state is set once, and only after SetCurrent, because GL calls need a current
    // context.
    if (glStatePending_) {
        initGL();
        glStatePending_ = false;
    }
    draw();
    glFlush();
    SwapBuffers();
    // Only frames that reached SwapBuffers are counted.
    ++framesDrawn_;
    return true;
}

void MidiParticleArpegiatorGLCanvas::initGL() {
    // OpenGL transforms light positions by the modelview matrix current when they are set; loading
    // the identity first fixes the lights in eye space, so they do not turn with the scene.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);

    // Two directional lights: a grey one from the upper left, a blue one from the upper right
    const GLfloat position0[4] = {-50.0f, 50.0f, 0.0f, 0.0f};
    const GLfloat diffuse0[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    const GLfloat position1[4] = {50.0f, 50.0f, 0.0f, 0.0f};
    const GLfloat diffuse1[4] = {0.4f, 0.4f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
    glLightfv(GL_LIGHT1, GL_POSITION, position1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
    // With colour material on, each glColor call sets the ambient and diffuse material, so the
    // sphere's colour shows under lighting.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

void MidiParticleArpegiatorGLCanvas::draw() {
    // Projection: aspect 1 whatever the window's shape
    const wxSize client = GetClientSize();
    const double scale = GetContentScaleFactor();
    // The viewport is in device pixels: a 300 x 300 client area at scale factor 2 gives a 600 x
    // 600 viewport.
    glViewport(0, 0, static_cast<GLsizei>(client.x * scale), static_cast<GLsizei>(client.y * scale));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With aspect fixed at 1, a non-square client area stretches the scene; the depth range runs
    // from 1 to 100.
    gluPerspective(fieldOfViewDegrees, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Once the canvas is detached, a frame only clears; render still swaps the buffers.
    if (!module_) return;
    const ParticleSimulation::Settings settings = module_->settings();
    // Drawing works on this snapshot in particles_, not on the module's live particles.
    module_->copyParticles(particles_);

    // A point size below 1 is drawn as 1.
    glPointSize(static_cast<GLfloat>(std::max(1, settings.pointSize)));
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);

    // View: back from the scene, turned by the trackball
    glLoadIdentity();
    // The translation comes before the rotation matrix, so the scene turns about its own origin
    // and then sits 7 units in front of the camera.
    glTranslatef(0.0f, 0.0f, cameraZ);
    float matrix[16];
    quaternionToMatrix(rotation_, matrix);
    glMultMatrixf(matrix);
    glEnable(GL_LIGHTING);

    // Obstacle sphere
    if (settings.showBalls) {
        // The quadric is made on first use and reused afterwards; if gluNewQuadric returns null,
        // the sphere is skipped.
        if (!quadric_) quadric_ = gluNewQuadric();
        if (quadric_) {
            const ParticleSimulation::Sphere& sphere = module_->sphere();
            glPushMatrix();
            glTranslatef(sphere.x, sphere.y, sphere.z);
            glColor3fv(sphereColour);
            gluQuadricDrawStyle(quadric_, GLU_FILL);
            gluQuadricNormals(quadric_, GLU_SMOOTH);
            gluSphere(quadric_, sphere.radius, 16, 16);
            glPopMatrix();
        }
    }

    // Floor
    glDisable(GL_LIGHTING);
    // The floor is an unlit, flat-coloured square of side 2 x floorHalfWidth in the plane y = 0.
    const float edge = ParticleSimulation::floorHalfWidth;
    glBegin(GL_QUADS);
    glColor3fv(floorColour);
    glVertex3f(-edge, 0.0f, -edge);
    glVertex3f(-edge, 0.0f, edge);
    glVertex3f(edge, 0.0f, edge);
    glVertex3f(edge, 0.0f, -edge);
    glEnd();

    // Particles
    glBegin(GL_POINTS);
    // Only the first settings.count slots are considered and inactive ones are skipped; lighting
    // is still off from the floor, so points take their colour as given, chosen by colour mode,
    // slot index and height.
    for (int i = 0; i < settings.count; ++i) {
        const ParticleSimulation::Particle& particle = particles_[static_cast<std::size_t>(i)];
        if (!particle.active) continue;
        const ParticleSimulation::Colour colour =
            ParticleSimulation::particleColour(settings.colourMode, i, particle.y);
        glColor3f(colour.red, colour.green, colour.blue);
        glVertex3f(particle.x, particle.y, particle.z);
    }
    glEnd();
}

}  // namespace sarnox
