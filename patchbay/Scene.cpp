/*
 * Shows one group as an OpenGL scene whose children are module bodies, cables and the group's own
 * connectors. Each change to the child list goes through connectorsChanged. findConnector rebuilds
 * its (module id, direction, index) lookup whenever connectorIndexValid_ is false. initGL must run
 * first, because resizeViewport and drawFrame do nothing while needsGlSetUp_ is set; it sets the
 * GL state, reads the driver-dependent settings and loads four fonts. drawFrame then draws the
 * children under zoom and pan, followed by the overview box, the HUD path and any drag overlay in
 * window-centred coordinates. Removing or purging children clears the highlighted and grabbed
 * pointers, so neither can outlive its object.
 */
#include "patchbay/Scene.h"

#include <GL/gl.h>
#include <FTGL/ftgl.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/Connector.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"
#include "platform/MonospaceFonts.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Skin.h"

namespace sarnox {

namespace {

// glGetString returns null when it cannot answer, for example without a current context; that case
// gives an empty string rather than a crash.
std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// Gives 0 when sysinfo fails. freeram counts units of mem_unit bytes, and the cast comes first so
// the product does not overflow: 1000 units of 4096 bytes give 4,096,000.
unsigned long long freeMemoryBytes() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    return static_cast<unsigned long long>(info.freeram) * info.mem_unit;
}

/// The printable Latin-1 characters, as the fonts cache them at set-up.
std::string printableLatin1() {
    // Yields 95 ASCII characters (32 to 126) followed by 96 Latin-1 characters (160 to 255), 191
    // bytes in all, with the control ranges left out.
    std::string text;
    for (int c = 32; c < 127; ++c) text += static_cast<char>(c);
    for (int c = 160; c < 256; ++c) text += static_cast<char>(c);
    return text;
}

}  // namespace

// Both display flags default on: a missing key reads as 1, and any stored value other than 1
// leaves the flag off.
Scene::Scene(wxCommandProcessor* commands, GizmolGroup* group)
    : GLObject(nullptr, GLVector(0, 0, 0), GLColor()), commands_(commands), group_(group) {
    logLine("Scene ctor");
    const AppConfig& config = AppConfig::instance();
    if (config.readLong("/show_masterslaves", 1) == 1) displayFlags_ |= ShowSyncMarks;
    if (config.readLong("/show_processingmodes", 1) == 1) displayFlags_ |= ShowProcessingModes;
}

// The fonts are released explicitly before the exit is logged.
Scene::~Scene() {
    logLine("Scene dtor in");
    for (auto& font : fonts_) font.reset();
    logLine("Scene dtor out");
    highlighted_ = nullptr;
    connectorIndex_.clear();
}

float Scene::getZoom() const { return group_ ? group_->getZoom() : 1.0f; }

void Scene::zoomBy(float delta) {
    if (!group_) return;
    // The zoom has a floor of 0.25 and no ceiling: 0.3 with a delta of -0.1 gives 0.25, not 0.2.
    group_->setZoom(std::max(0.25f, group_->getZoom() + delta));
}

// The interaction pointers and the mode are cleared before anything is deleted. The children are
// swapped out first, so children_ is already empty when connectorsChanged runs and while the old
// objects are deleted.
void Scene::reset(GizmolGroup* group) {
    group_ = group;
    highlighted_ = nullptr;
    grabbedHandle_ = nullptr;
    dragStart_ = nullptr;
    mode_ = SceneMode::Idle;
    std::vector<GLObject*> children;
    children.swap(children_);
    connectorsChanged();
    for (GLObject* child : children) delete child;
}

void Scene::addChild(GLObject* child) {
    GLObject::addChild(child);
    connectorsChanged();
}

// The removed object is returned undeleted. If it is a body, a cable drag that started on one of
// its pins is cancelled, and every cable with this module at either end is deleted, because it
// would have nothing left to attach to.
GLObject* Scene::removeChild(GLObject* child) {
    GLObject* removed = GLObject::removeChild(child);
    connectorsChanged();
    if (auto* body = dynamic_cast<Body*>(child)) {
        if (dragStart_ && dragStart_->getParent() == body) {
            dragStart_ = nullptr;
            if (mode_ == SceneMode::CableDrag || mode_ == SceneMode::CableReleased) mode_ = SceneMode::Idle;
        }
        const std::string& id = body->getGizmol()->getId();
        // i advances only when nothing is erased, because erase shifts the next child into slot i.
        for (std::size_t i = 0; i < children_.size();) {
            auto* cable = dynamic_cast<Cable*>(children_[i]);
            if (cable && (cable->getLink().producerId == id || cable->getLink().listenerId == id)) {
                children_.erase(children_.begin() + static_cast<long>(i));
                delete cable;
            } else {
                ++i;
            }
        }
    }
    // Cleared on every removal, since either pointer may have pointed into the removed subtree.
    highlighted_ = nullptr;
    grabbedHandle_ = nullptr;
    return removed;
}

int Scene::purgeDeadChildren() {
    // The scene's own state is reset only when something was actually purged.
    const int purged = GLObject::purgeDeadChildren();
    if (purged > 0) {
        connectorsChanged();
        highlighted_ = nullptr;
        grabbedHandle_ = nullptr;
    }
    return purged;
}

// Indexes both the scene-level connectors (the group's pins) and the pins nested inside bodies.
// Scene-level connectors without a module are skipped. emplace keeps the first connector when two
// share a key.
void Scene::rebuildConnectorIndex() {
    connectorIndex_.clear();
    for (GLObject* child : children_) {
        if (auto* connector = dynamic_cast<Connector*>(child)) {
            if (connector->getModule())
                connectorIndex_.emplace(std::make_tuple(connector->getModule()->getId(), connector->getDirection(),
                                                        connector->getIndex()),
                                        connector);
        } else if (auto* body = dynamic_cast<Body*>(child)) {
            // A body's pins are keyed by the body's module id, not by the pin's own module.
            for (GLObject* pin : body->children())
                if (auto* bodyConnector = dynamic_cast<Connector*>(pin))
                    connectorIndex_.emplace(std::make_tuple(body->getGizmol()->getId(), bodyConnector->getDirection(),
                                                            bodyConnector->getIndex()),
                                            bodyConnector);
        }
    }
    connectorIndexValid_ = true;
}

Connector* Scene::findConnector(const std::string& moduleId, int direction, int index) {
    // The index is rebuilt lazily on the first lookup after it has been marked invalid.
    if (!connectorIndexValid_) rebuildConnectorIndex();
    auto it = connectorIndex_.find(std::make_tuple(moduleId, direction, index));
    return it == connectorIndex_.end() ? nullptr : it->second;
}

// A linear scan that compares both ends, id and channel, so the first cable with the same four
// values wins.
Cable* Scene::findCable(const LinkDescription& link) {
    for (GLObject* child : children_) {
        auto* cable = dynamic_cast<Cable*>(child);
        if (!cable) continue;
        const LinkDescription& l = cable->getLink();
        if (l.producerId == link.producerId && l.producerChannel == link.producerChannel &&
            l.listenerId == link.listenerId && l.listenerChannel == link.listenerChannel)
            return cable;
    }
    return nullptr;
}

// Appends to the caller's vector without clearing it first.
void Scene::collectObjectsOf(Gizmol* module, std::vector<GLObject*>& bodies) {
    for (GLObject* child : children_)
        if (auto* body = dynamic_cast<Body*>(child); body && body->getGizmol() == module) bodies.push_back(body);
}

void Scene::deselectAll() {
    std::vector<GLObject*> selected;
    collectSelected(selected);
    for (GLObject* object : selected) object->setSelected(false);
}

int Scene::countSelected() {
    std::vector<GLObject*> selected;
    collectSelected(selected);
    return static_cast<int>(selected.size());
}

int Scene::countSelectedBodies() {
    std::vector<GLObject*> selected;
    collectSelected(selected);
    // Counts only the selected objects that are bodies; cables and connectors are left out.
    return static_cast<int>(
        std::count_if(selected.begin(), selected.end(), [](GLObject* o) { return dynamic_cast<Body*>(o); }));
}

// Returns the first highlighted body in child order, or null when there is none.
Body* Scene::findHighlightedBody() {
    for (GLObject* child : children_)
        if (auto* body = dynamic_cast<Body*>(child); body && body->isHighlighted()) return body;
    return nullptr;
}

GlSettings Scene::readGlSettings(const GlDriverStrings& driver) {
    // A driver counts as strong when the vendor starts with NVIDIA or the renderer starts with
    // Radeon. Strong drivers default to 14-point fonts with lights and antialiased lines on;
    // others default to 12 with both off. Stored config values override every default, and the HUD
    // size defaults to 12 either way.
    const bool strong = driver.vendor.compare(0, 6, "NVIDIA") == 0 || driver.renderer.compare(0, 6, "Radeon") == 0;
    const AppConfig& config = AppConfig::instance();
    GlSettings settings;
    settings.fontSize = config.readLong("/GL/fontSize", strong ? 14 : 12);
    settings.italicSize = config.readLong("/GL/italicSize", strong ? 14 : 12);
    settings.hudFontSize = config.readLong("/GL/hudFontSize", 12);
    settings.antialiasedLines = config.readLong("/GL/antialiasedLines", strong ? 1 : 0);
    settings.useLights = config.readLong("/GL/useLights", strong ? 1 : 0);
    return settings;
}

// fonts_ is indexed by the Font value. An entry stays null when loading or sizing failed.
FTFont* Scene::font(Font which) const { return fonts_[which].get(); }

bool Scene::hasFont(Font which) const { return fonts_[which] != nullptr; }

void Scene::initGL() {
    // Runs only once; needsGlSetUp_ is cleared at the very end, after fonts and textures.
    if (!needsGlSetUp_) return;
    logLine("Entering OpenGL scene init");
    logLine("Free Memory:" + std::to_string(freeMemoryBytes()) + " bytes");

    const GLColor& background = Skin::instance().getColor(SkinColor::Background);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glGetIntegerv(GL_VIEWPORT, viewport_);

    // An installed driverStrings_ callback replaces the live GL queries, so the settings can come
    // from given strings.
    GlDriverStrings driver = driverStrings_ ? driverStrings_()
                                            : GlDriverStrings{glText(GL_VERSION), glText(GL_VENDOR),
                                                              glText(GL_RENDERER), glText(GL_EXTENSIONS)};
    logLine("OpenGL Version   : " + driver.version);
    logLine("OpenGL Vendor    : " + driver.vendor);
    logLine("OpenGL Renderer  : " + driver.renderer);
    logLine("OpenGL Extensions: " + driver.extensions);
    settings_ = readGlSettings(driver);

    if (settings_.useLights != 0) {
        logLine("Using OpenGL Light0");
        const GLfloat ambient[] = {0, 0, 0, 1}, diffuse[] = {1, 1, 1, 1}, specular[] = {1, 1, 1, 1};
        // A w of 0 makes Light0 directional, shining along +z.
        const GLfloat position[] = {0, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_DITHER);
    } else {
        logLine("Not using OpenGL Light0");
    }
    if (settings_.antialiasedLines != 0) {
        glEnable(GL_LINE_SMOOTH);
        logLine("Using OpenGL Antialiased Lines");
    } else {
        logLine("Not using OpenGL Antialiased Lines");
    }
    // Blending is enabled in every configuration, so colour alpha values take effect.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    try {
        // The main and HUD fonts share the bold file, and the italic and state fonts share the
        // bold-italic one. An empty path or a font reporting Error leaves a null entry with a log
        // line. An exception leaves the entries not yet reached as they were.
        const MonospaceFonts files = MonospaceFonts::find();
        logLine("Font1:" + files.bold);
        logLine("Font2:" + files.boldItalic);
        logLine("Loading Fonts...");
        auto open = [](const std::string& path, const char* failure) -> std::unique_ptr<FTFont> {
            std::unique_ptr<FTFont> font;
            if (!path.empty()) font = std::make_unique<FTTextureFont>(path.c_str());
            if (!font || font->Error()) {
                logLine(failure);
                font.reset();
            }
            return font;
        };
        fonts_[MainFont] = open(files.bold, "Unable to load font");
        fonts_[HudFont] = open(files.bold, "Unable to load hud font");
        fonts_[ItalicFont] = open(files.boldItalic, "Unable to load italic font");
        fonts_[StateFont] = open(files.boldItalic, "Unable to load state font");
    } catch (const std::exception&) {
        logLine("Major problem when loading fonts");
    }
    try {
        logLine("Setting Fonts sizes...");
        // Sizes at 72 dpi, so points equal pixels, with points below 1 clamped to 1. A failure
        // resets the font to null, so font() and hasFont report it absent and text measurement
        // falls back to kFixedAdvance.
        auto size = [this](Font which, long points, const char* failure) {
            if (!fonts_[which] || !fonts_[which]->FaceSize(static_cast<unsigned>(std::max(1L, points)), 72)) {
                logLine(failure);
                fonts_[which].reset();
                return;
            }
            // Every printable Latin-1 glyph is made once now, not while drawing.
            fonts_[which]->Advance(printableLatin1().c_str());
        };
        size(ItalicFont, settings_.italicSize, "Unable to set italic font size");
        size(MainFont, settings_.fontSize, "Unable to set font size");
        size(HudFont, settings_.hudFontSize, "Unable to set hud font size");
        // The state font always gets 10 points, whatever the settings say.
        size(StateFont, 10, "Unable to set state font size");
    } catch (const std::exception&) {
        logLine("Major problem when setting font size");
    }

    logLine("Loading Textures...");
    Skin::instance().uploadTextures();
    logLine("Exiting  OpenGL scene init");
    needsGlSetUp_ = false;
    patchbayRedrawRequested.store(true);
    // The names of the bodies may measure differently now that the font is there.
    for (GLObject* child : children_)
        if (auto* body = dynamic_cast<Body*>(child)) body->updateWidth();
}

// Does nothing until initGL has run. The orthographic projection is centred, so the window centre
// is (0,0). The stored viewport feeds windowToView and the group connector layout.
void Scene::resizeViewport(int width, int height) {
    if (needsGlSetUp_) return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-width / 2.0, width / 2.0, -height / 2.0, height / 2.0, -1.0, 1.0);
    viewport_[0] = 0;
    viewport_[1] = 0;
    viewport_[2] = width;
    viewport_[3] = height;
    layoutGroupConnectors();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Each child module gets a body at the origin with the default 100 by 20 size. The group's inputs
// appear as Output connectors at the top, because they feed modules inside the group; the outputs
// appear as Input connectors at the bottom. Both rows are then repositioned by
// layoutGroupConnectors.
void Scene::buildFromGroup() {
    if (!group_) return;
    for (const std::string& id : group_->getChildIds())
        if (Gizmol* child = group_->getChild(id))
            Body::create(this, child, 100, 20, GLVector(0, 0, 0), GLColor(0, 0, 0.9f, 1));
    const auto& inputs = group_->getInputChannels();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        auto* pin = new Connector(this, group_, 10, 10, Connector::Output, static_cast<int>(inputs[i].type),
                                  inputs[i].channelId, GLVector(20.0f * i - 50, 200, 0), GLColor());
        pin->setFixed(true);
    }
    const auto& outputs = group_->getOutputChannels();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        auto* pin = new Connector(this, group_, 10, 10, Connector::Input, static_cast<int>(outputs[i].type),
                                  outputs[i].channelId, GLVector(20.0f * i - 50, -200, 0), GLColor());
        pin->setFixed(true);
    }
    for (const LinkDescription& link : group_->getLinks()) {
        auto* cable = new Cable(this, link, GLColor(0.3f, 0.3f, 1, 1));
        // A cable that is not alive right after construction is detached through the base
        // removeChild, which skips this class's cable and body handling, and is then deleted.
        if (!cable->isAlive()) {
            GLObject::removeChild(cable);
            delete cable;
        }
    }
    layoutGroupConnectors();
}

// Centres each row of group connectors on x = 0 with a 20-pixel pitch, starting at s = (20 - 20n)
// / 2. For three inputs s is -20, giving x of -20, 0 and 20 at 20 pixels below the top edge. Only
// scene-level connectors are placed, in child order.
void Scene::layoutGroupConnectors() {
    const float height = static_cast<float>(viewport_[3]);
    const int inputs = group_ ? static_cast<int>(group_->getInputChannels().size()) : 0;
    const int outputs = group_ ? static_cast<int>(group_->getOutputChannels().size()) : 0;
    int top = 0, bottom = 0;
    for (GLObject* child : children_) {
        auto* connector = dynamic_cast<Connector*>(child);
        if (!connector) continue;
        if (connector->getDirection() == Connector::Output) {
            const float s = (20.0f - 20.0f * inputs) / 2.0f;
            connector->setPosition(GLVector(s + 20.0f * top++, height / 2 - 20, 0));
        } else {
            const float s = (20.0f - 20.0f * outputs) / 2.0f;
            connector->setPosition(GLVector(s + 20.0f * bottom++, 20 - height / 2, 0));
        }
    }
}

SceneExtent Scene::computeExtent() const {
    SceneExtent e;
    for (const GLObject* child : children_) {
        const GLVector p = child->getPosition();
        if (p.x < e.minX) e.minX = p.x;
        else if (p.x >= e.maxX) e.maxX = p.x;
        if (p.y < e.minY) e.minY = p.y;
        else if (p.y >= e.maxY) e.maxY = p.y;
    }
    // With exactly one child, the extent becomes a 15-unit square starting at that child's
    // position.
    if (children_.size() == 1) {
        const GLVector p = children_.front()->getPosition();
        e = SceneExtent{p.x, p.y, p.x + 15, p.y + 15};
    }
    return e;
}

// Builds the path from the outermost group down to this one, for example "Root / Synth / Voice";
// it is empty without a group.
std::string Scene::hudText() const {
    if (!group_) return std::string();
    std::string text = group_->getName();
    for (GizmolGroup* up = group_->getParentGroup(); up; up = up->getParentGroup()) text = up->getName() + " / " + text;
    return text;
}

// Turns window pixels (top-left origin, y down) into centred view coordinates (y up). In an 800 by
// 600 window, pixel (0,0) maps to (-400,300).
void Scene::windowToView(int px, int py, float& x, float& y) const {
    x = static_cast<float>(px) - viewport_[2] / 2.0f;
    y = viewport_[3] / 2.0f - static_cast<float>(py);
}

void Scene::drawFrame() {
    // Nothing is drawn while drawing is disabled, before initGL, or without a group.
    if (!PatchbayShell::current().isDrawingEnabled() || needsGlSetUp_ || !group_) return;
    glClear(GL_COLOR_BUFFER_BIT);
    const int w = viewport_[2], h = viewport_[3];
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-w / 2.0, w / 2.0, -h / 2.0, h / 2.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float zoom = getZoom();
    // The zoom is applied before the pan translation, so position_ is in scene units and is scaled
    // by the zoom.
    glScalef(zoom, zoom, zoom);
    glTranslatef(position_.x, position_.y, position_.z);

    // The tree: children only (the scene's own position is the pan).
    for (GLObject* child : children_) child->draw();

    // The pan is undone so the overview and HUD draw relative to the window, not the scene.
    glTranslatef(-position_.x, -position_.y, -position_.z);
    drawOverview();
    drawHud();

    // Cable and rubber band drags are drawn in window pixels.
    glPushMatrix();
    glLoadIdentity();
    // A cable drag shows a straight line from the anchor to the last mouse position, in the colour
    // of the connector it started from.
    if (mode_ == SceneMode::CableDrag && dragStart_) {
        float x1, y1, x2, y2;
        windowToView(anchor_[0], anchor_[1], x1, y1);
        windowToView(lastMouse_[0], lastMouse_[1], x2, y2);
        const GLColor c = dragStart_->getColor();
        glColor3f(c.r, c.g, c.b);
        glLineWidth(1.3f);
        glBegin(GL_LINES);
        glVertex2f(x1, y1);
        glVertex2f(x2, y2);
        glEnd();
    } else if (mode_ == SceneMode::RubberBand) {
        float x1, y1, x2, y2;
        windowToView(anchor_[0], anchor_[1], x1, y1);
        windowToView(anchor_[0] + band_[0], anchor_[1] + band_[1], x2, y2);
        glColor3f(1, 1, 1);
        glLineWidth(1.0f);
        glEnable(GL_LINE_STIPPLE);
        // Alternating the stipple pattern with blink_ makes the rubber band's dashes appear to
        // move between frames.
        glLineStipple(5, blink_ ? 0x5555 : 0xAAAA);
        glBegin(GL_LINE_LOOP);
        glVertex2f(x1, y1);
        glVertex2f(x2, y1);
        glVertex2f(x2, y2);
        glVertex2f(x1, y2);
        glEnd();
        glDisable(GL_LINE_STIPPLE);
    }
    glPopMatrix();
    setDirty(false);
}

void Scene::drawOverview() {
    // Refreshes the extent and re-reads the viewport from GL on every frame, before any drawing.
    extent_ = computeExtent();
    glGetIntegerv(GL_VIEWPORT, viewport_);
    const float w = static_cast<float>(viewport_[2]), h = static_cast<float>(viewport_[3]);
    if (w <= 0 || h <= 0) return;
    const float zoom = getZoom();
    glPushMatrix();
    glLoadIdentity();
    // Window pixels from the left and bottom edges, placed in the centred projection.
    auto vertex = [&](float px, float py) { glVertex2f(px - w / 2, py - h / 2); };
    glLineWidth(1.3f);
    glColor3f(0.5f, 0.5f, 0.5f);
    glBegin(GL_LINE_LOOP);
    // A 40 by 40 frame sits 10 pixels in from the right and bottom edges.
    vertex(w - 50, 10);
    vertex(w - 10, 10);
    vertex(w - 10, 50);
    vertex(w - 50, 50);
    glEnd();
    auto shrunk = [&](float sceneX, float sceneY) {
        // Maps a scene point through the same pan and zoom as the frame to window pixels, then
        // scales it into the box. With w = 800, a point at window x 400 lands at box x w - 50 +
        // 20.
        const float sx = (sceneX + position_.x) * zoom + w / 2;
        const float sy = (sceneY + position_.y) * zoom + h / 2;
        vertex(w - 50 + 40 * sx / w, 10 + 40 * sy / h);
    };
    glColor4f(0, 1, 0, 0.5f);
    // The extent is drawn twice, as a translucent green outline and then as a filled quad.
    for (GLenum shape : {GLenum(GL_LINE_LOOP), GLenum(GL_QUADS)}) {
        glBegin(shape);
        shrunk(extent_.minX, extent_.minY);
        shrunk(extent_.maxX, extent_.minY);
        shrunk(extent_.maxX, extent_.maxY);
        shrunk(extent_.minX, extent_.maxY);
        glEnd();
    }
    glPopMatrix();
}

void Scene::drawHud() {
    FTFont* hud = font(HudFont);
    // Without a HUD font, no path text is drawn.
    if (!hud) return;
    const float w = static_cast<float>(viewport_[2]), h = static_cast<float>(viewport_[3]);
    glPushMatrix();
    glLoadIdentity();
    // The text starts 10 pixels from the bottom-left corner of the window.
    glTranslatef(10 - w / 2, 10 - h / 2, 0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    hud->Render(hudText().c_str());
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

float Scene::advance(const std::string& text) const {
    // Without the main font, the width is kFixedAdvance per byte of text.
    if (FTFont* main = font(MainFont)) return main->Advance(text.c_str());
    return kFixedAdvance * static_cast<float>(text.size());
}

// An installed metrics_ object takes over measuring module names from the font.
float Scene::nameAdvance(const std::string& text) const { return metrics_ ? metrics_->advance(text) : advance(text); }

float Scene::textAdvance(Font which, const std::string& text) const {
    if (FTFont* f = font(which)) return f->Advance(text.c_str());
    return kFixedAdvance * static_cast<float>(text.size());
}

void Scene::renderText(Font which, const std::string& text) {
    // Does nothing when that font failed to load.
    if (FTFont* f = font(which)) f->Render(text.c_str());
}

}  // namespace sarnox
