// The root of the patchbay's drawn objects: OpenGL set-up, the view, a frame's drawing and the lookups.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/LinkDescription.h"
#include "patchbay/FontMetrics.h"
#include "patchbay/GLObject.h"

class FTFont;
class wxCommandProcessor;
class wxKeyEvent;
class wxMouseEvent;

namespace sarnox {

class Body;
class Cable;
class Connector;
class ControlPoint;
class Gizmol;
class GizmolGroup;
class Patchbay;

/// The driver's four strings, as OpenGL reports them.
struct GlDriverStrings {
    std::string version;
    std::string vendor;
    std::string renderer;
    std::string extensions;
};

/// The drawing settings read at OpenGL set-up ("/GL/..." keys).
struct GlSettings {
    long fontSize = 12;
    long italicSize = 12;
    long hudFontSize = 12;
    long antialiasedLines = 0;
    long useLights = 0;
};

/// The scene's view extent (the overview's green rectangle), in scene units.
struct SceneExtent {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

/// What the mouse is doing in the scene.
enum class SceneMode { Idle = 0, Moving = 1, CableDrag = 2, RubberBand = 3, Pressed = 4, CableReleased = 5,
                       HandleGrabbed = 6 };

/// The patchbay's scene: owns the bodies of the group shown, the group's own
/// connectors (direct children) and the cables. Origin in the middle of the
/// window, y up, one unit one pixel at zoom 1; the scene's own position is the
/// pan, the zoom lives in the group shown. Drawing and picking happen only
/// while the shell's drawing switch is on. The scene also does the patchbay's editing:
/// selection, moving, panning, zooming, and cable drags whose drops post link
/// and unlink operations to the MessageServer (the command processor must be
/// a LinkCommandSubmitter for them to take effect). GUI thread only, with the
/// patchbay's OpenGL context current for initGL, resizeViewport and draw.
class Scene : public GLObject, public FontMetrics {
public:
    /// Display flag bits.
    enum { ShowSyncMarks = 2, ShowProcessingModes = 4 };
    /// The scene's fonts.
    enum Font { MainFont, ItalicFont, HudFont, StateFont };

    Scene(wxCommandProcessor* commands, GizmolGroup* group);
    ~Scene() override;

    int getDisplayFlags() const { return displayFlags_; }
    void setDisplayFlags(int flags) { displayFlags_ = flags; }
    void setBlink(bool blink) { blink_ = blink; }
    /// Zoom of the group shown plus delta, never below 0.25.
    void zoomBy(float delta);
    /// The zoom of the group shown (1 without one).
    float getZoom() const;
    /// Shows another group: the highlighted object is forgotten, every child deleted.
    void reset(GizmolGroup* group);
    GizmolGroup* getGroup() const { return group_; }
    wxCommandProcessor* getCommandProcessor() const { return commands_; }

    GLObject* removeChild(GLObject* child) override;
    void addChild(GLObject* child) override;
    int purgeDeadChildren() override;

    /// The first connector, in child order, of that module id, direction and
    /// channel id: a group's own connector or one of a body of that module.
    Connector* findConnector(const std::string& moduleId, int direction, int index);
    /// The first cable of that link, or null.
    Cable* findCable(const LinkDescription& link);
    /// Appends the bodies of the module (two for a duplex device).
    void collectObjectsOf(Gizmol* module, std::vector<GLObject*>& bodies);
    void deselectAll();
    int countSelected();
    int countSelectedBodies();
    Body* findHighlightedBody();
    /// The bodies' connectors changed: the lookup index is made again when next asked.
    void connectorsChanged() { connectorIndexValid_ = false; }

    /// One-time OpenGL set-up (state, lights, fonts, the skin's textures).
    void initGL();
    bool needsGlSetUp() const { return needsGlSetUp_; }
    /// Sets the viewport and projection for a window of that size.
    void resizeViewport(int width, int height);
    /// Makes the drawn objects of the group shown: a body per child, the
    /// group's own connectors (fixed, indexed by channel id) and a cable per
    /// link whose ends are both there; then lays the group's connectors out.
    void buildFromGroup();
    /// Places the group's own connectors 20 inside the top and bottom edges.
    void layoutGroupConnectors();
    /// Draws one frame.
    void drawFrame();
    void drawOverview();
    void drawHud();

    /// The group path shown at the bottom left ("main / synth / voice").
    std::string hudText() const;
    /// The extent of the children as the overview shows it.
    SceneExtent computeExtent() const;
    int viewportWidth() const { return viewport_[2]; }
    int viewportHeight() const { return viewport_[3]; }

    /// Advance of a text in the main font (a fixed advance per character when
    /// the font is missing); bodies size themselves by it.
    float advance(const std::string& text) const override;
    float nameAdvance(const std::string& text) const;
    /// Advance of a text in one of the scene's fonts.
    float textAdvance(Font font, const std::string& text) const;
    /// Renders the text at the modelview's origin (nothing without the font).
    void renderText(Font font, const std::string& text);
    /// Replaces the measure of names (null: the main font's).
    void setFontMetrics(const FontMetrics* metrics) { metrics_ = metrics; }

    /// The drawing settings for a driver: 14/14/12/1/1 defaults on NVIDIA
    /// vendors and Radeon renderers, 12/12/12/0/0 on others, each overridden by
    /// its stored "/GL/..." key.
    static GlSettings readGlSettings(const GlDriverStrings& driver);
    /// Where initGL reads the driver strings (empty: from OpenGL).
    void setDriverStringsSource(std::function<GlDriverStrings()> source) { driverStrings_ = std::move(source); }
    const GlSettings& getGlSettings() const { return settings_; }
    /// Whether a font opened at set-up.
    bool hasFont(Font font) const;

    // ---------------------------------------------------------------------
    // Editing (mouse positions are window pixels, origin top-left, y down)

    /// The patchbay window the scene belongs to (not owned; null: none, as in
    /// tests of the scene alone): group changes and deletions go through it.
    void setPatchbay(Patchbay* patchbay) { patchbay_ = patchbay; }
    Patchbay* getPatchbay() const { return patchbay_; }

    /// Hover and press picking: true when something was hit or a highlight
    /// went. Only while drawing is enabled and OpenGL is set up.
    bool pickAt(const wxMouseEvent& event);
    /// Motion without a button: remembers the point, then pickAt.
    bool onHover(const wxMouseEvent& event);
    /// Left button down and up, right button down, left double click.
    void onMouse(const wxMouseEvent& event);
    /// Motion with the left button held: pan, move, band or cable drag, or
    /// the unlink of a grabbed end handle. False when nothing changed.
    bool onDrag(const wxMouseEvent& event);
    /// The patchbay's keys (Backspace, Escape, Ctrl+A, Delete, Home, arrows).
    void onKeyDown(const wxKeyEvent& event);
    /// What the hit objects do with the event.
    void handleHits(const std::vector<GLObject*>& hits, const wxMouseEvent& event);
    /// Links a run of consecutive channels from the producer's channel on to
    /// the listener's channels of the same kinds, from the listener's channel
    /// on; links the group has already are left out.
    void linkChannels(int producerChannel, int listenerChannel, const std::string& producerId,
                      const std::string& listenerId);
    /// Selects every direct child (the group's own connectors refuse).
    void selectAll();

    /// A new cable for the link (cable colour); null, and nothing added, when
    /// an end of it is not in the scene.
    Cable* addCable(const LinkDescription& link);
    /// Removes and deletes the first cable of the link; false when there is none.
    bool removeCable(const LinkDescription& link);

    /// The scene point under a window pixel (fractions kept).
    void windowToScene(double px, double py, double& x, double& y) const;
    /// The window pixel (y down) where a scene point is drawn.
    void sceneToWindow(double x, double y, double& px, double& py) const;
    /// The pan (the scene's own position).
    GLVector getPan() const { return position_; }
    void setPan(float x, float y) { position_ = GLVector(x, y, 0); }

    // Mouse state kept for the editing code.
    SceneMode getMode() const { return mode_; }
    void setMode(SceneMode mode) { mode_ = mode; }
    void setAnchor(int x, int y) { anchor_[0] = x; anchor_[1] = y; }
    void setBandSize(int w, int h) { band_[0] = w; band_[1] = h; }
    void setLastMouse(int x, int y) { lastMouse_[0] = x; lastMouse_[1] = y; }
    void setDragStart(Connector* connector) { dragStart_ = connector; }
    Connector* getDragStart() const { return dragStart_; }
    ControlPoint* getGrabbedHandle() const { return grabbedHandle_; }
    int anchorX() const { return anchor_[0]; }
    int anchorY() const { return anchor_[1]; }
    int bandWidth() const { return band_[0]; }
    int bandHeight() const { return band_[1]; }
    int lastMouseX() const { return lastMouse_[0]; }
    int lastMouseY() const { return lastMouse_[1]; }
    GLObject* getHighlighted() const { return highlighted_; }
    void setHighlightedObject(GLObject* object) { highlighted_ = object; }

    /// A fixed advance per character used when the main font is missing.
    static constexpr float kFixedAdvance = 7.0f;

private:
    /// What a drop does to the rest of the hits.
    enum class DropResult { Continue, Stop };

    FTFont* font(Font which) const;
    DropResult drop(GLObject* target, const wxMouseEvent& event);
    void highlight(GLObject* object);
    /// The objects at a window pixel, in hit order.
    std::vector<GLObject*> hitsAt(int px, int py);
    /// Posts the link to the MessageServer (which submits the link command).
    void postLink(const LinkDescription& link);
    void postUnlink(const LinkDescription& link);
    /// Marks the group shown modified and tells the shell (PatchbayShell).
    void markModified();
    void clampZoom();
    void rebuildConnectorIndex();
    /// Scene point (zoom-only modelview) of a window pixel (y down).
    void windowToView(int px, int py, float& x, float& y) const;

    bool needsGlSetUp_ = true;
    int anchor_[2] = {0, 0};
    int band_[2] = {0, 0};
    int lastMouse_[2] = {0, 0};
    SceneExtent extent_;
    SceneMode mode_ = SceneMode::Idle;
    GLObject* highlighted_ = nullptr;
    ControlPoint* grabbedHandle_ = nullptr;
    Connector* dragStart_ = nullptr;
    int viewport_[4] = {0, 0, 0, 0};
    wxCommandProcessor* commands_;
    GizmolGroup* group_;
    Patchbay* patchbay_ = nullptr;
    bool blink_ = false;
    std::unique_ptr<FTFont> fonts_[4];
    int displayFlags_ = 0;
    GlSettings settings_;
    const FontMetrics* metrics_ = nullptr;
    std::function<GlDriverStrings()> driverStrings_;
    bool connectorIndexValid_ = false;
    std::map<std::tuple<std::string, int, int>, Connector*> connectorIndex_;
};

}  // namespace sarnox
