/*
 * Shows one module as a filled box on the patchbay scene, with connector children for its channels
 * and marks for processing mode, tempo sync and polyphony. Body::create makes one body for most
 * modules but two for a duplex audio device, and first gives the device's two geometries y values
 * 100 apart when it holds fewer than two. Each body takes its place from its part's stored
 * geometry, and every move override writes the new place back, so the module's stored layout
 * follows the drawing. isDirty compares the module's mode and name with what drawSelf last drew
 * and recomputes the width when they differ.
 */
#include "patchbay/Body.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "engine/GizmolGroup.h"
#include "engine/PolyphonicGizmol.h"
#include "engine/SyncSource.h"
#include "io/devices/AudioDevice.h"
#include "patchbay/Connector.h"
#include "patchbay/HoverStatus.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"
#include "patchbay/Skin.h"

namespace sarnox {

namespace {

// True only for an AudioDevice whose kind is Duplex; any other module type gives false.
bool isDuplexDevice(const Gizmol* module) {
    auto* device = dynamic_cast<const AudioDevice*>(module);
    return device && device->getDeviceKind() == DeviceKind::Duplex;
}

}  // namespace

Body* Body::create(Scene* scene, Gizmol* module, double width, double height, const GLVector& position,
                   const GLColor& color) {
    // Any other module gets a single body, part 0.
    if (!isDuplexDevice(module)) return new Body(scene, module, width, height, position, color, 0);
    const auto& geometries = module->getGeometries();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // No stored geometry: part 0 sits 50 above the given y and part 1 sits 50 below it, so y = 200
    // gives 150 and 250.
    if (geometries.empty()) {
        module->setGeometry(Geometry(position.x, position.y - 50, w, h), 0);
        module->setGeometry(Geometry(position.x, position.y + 50, w, h), 1);
    } else if (geometries.size() == 1) {
        Geometry first = geometries[0];
        first.y -= 50;
        Geometry second = first;
        second.y += 100;
        module->setGeometry(first, 0);
        module->setGeometry(second, 1);
    }
    // Only part 0 is returned, although the part-1 body is made here too.
    Body* first = new Body(scene, module, width, height, position, color, 0);
    new Body(scene, module, width, height, position, color, 1);
    return first;
}

// lastMode_ and lastName_ start from the module, so isDirty reports no change until the mode or
// name actually changes.
Body::Body(Scene* scene, Gizmol* module, double width, double height, const GLVector& position, const GLColor& color,
           int part)
    : GLObject(scene, position, color),
      width_(width),
      height_(height),
      module_(module),
      labelColor_(Skin::instance().getColor(SkinColor::Font)),
      part_(part),
      lastMode_(module->getProcessingMode()),
      lastName_(module->getName()),
      scene_(scene) {
    const Skin& skin = Skin::instance();
    highlightColor_ = skin.getColor(SkinColor::BodyHighlight);
    selectedColor_ = skin.getColor(SkinColor::BodySelected);
    const auto& geometries = module->getGeometries();
    // A stored geometry for this part overrides the position passed in. Without one, the given
    // position stands.
    if (geometries.size() > static_cast<std::size_t>(part)) {
        position_.x = geometries[part].x;
        position_.y = geometries[part].y;
    }
    const int m = skin.getConnectorSpacing();
    const int u = skin.getOutputConnectorSpacing();
    const std::size_t g = geometries.size();
    const float x = position_.x, y = position_.y;
    // With fewer than two geometries a body carries both rows. With two or more, part 0 carries
    // only the inputs and part 1 only the outputs; a module with two geometries but only part 0
    // gets inputs alone.
    if (g < 2 || part == 0) {
        const auto& inputs = module->getInputChannels();
        // Connector i sits at x + 2·m·i, so a spacing of 8 puts inputs at x, x+16, x+32. Inputs
        // lie on the y + height edge and outputs at y − u, just outside the opposite edge.
        for (std::size_t i = 0; i < inputs.size(); ++i)
            new Connector(this, module, m, m, Connector::Input, static_cast<int>(inputs[i].type), static_cast<int>(i),
                          GLVector(x + 2.0f * m * i, y + static_cast<float>(height), 0), GLColor());
    }
    if (g < 2 || part == 1) {
        const auto& outputs = module->getOutputChannels();
        for (std::size_t i = 0; i < outputs.size(); ++i)
            new Connector(this, module, u, u, Connector::Output, static_cast<int>(outputs[i].type),
                          static_cast<int>(i), GLVector(x + 2.0f * u * i, y - u, 0), GLColor());
    }
    // Runs after the connectors are made, because the width depends on the channel counts and the
    // name.
    updateWidth();
}

// Every child added, each connector included, tells the scene that its connectors changed.
void Body::addChild(GLObject* child) {
    GLObject::addChild(child);
    if (scene_) scene_->connectorsChanged();
}

void Body::updateWidth() {
    const Skin& skin = Skin::instance();
    // Both parts of a duplex device get the same width, because it counts both channel lists
    // whichever row the part shows.
    const double a = 2.0 * skin.getConnectorSpacing() * module_->getInputChannels().size();
    const double b = 2.0 * skin.getOutputConnectorSpacing() * module_->getOutputChannels().size();
    const double c = std::lround(scene_ ? scene_->nameAdvance(module_->getName()) : 0.0f) + 5;
    // Widest of the input row, the output row and the rounded name advance + 5, plus a 5 margin.
    // For example, 3 inputs at spacing 8 (48), 1 output at 10 (20) and an advance of 60.4 (65)
    // give 70. Without a scene the name term is 5.
    width_ = std::max({a, b, c}) + 5;
}

void Body::setSelected(bool selected) {
    selected_ = selected;
    dirty_ = true;
    // Selection passes down to the children, so the connectors show the same state.
    for (GLObject* child : children_) child->setSelected(selected);
}

std::string Body::hoverText() const {
    std::string text = module_->getName();
    if (SyncSource* source = module_->getSyncSource()) text += " synched to " + source->getName();
    return text;
}

void Body::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    dirty_ = true;
    // An empty string clears the hover text when the highlight goes off.
    showHoverText(highlighted ? hoverText() : std::string());
}

void Body::storeGeometry(float w, float h) {
    module_->setGeometry(Geometry(position_.x, position_.y, w, h), static_cast<std::size_t>(part_));
}

// An existing geometry is shifted by dx and dy and keeps its stored size; dz is ignored. For
// example, x 100, w 30 and dx 5 give x 105, w 30.
void Body::translateSelf(double dx, double dy, double dz) {
    GLObject::translateSelf(dx, dy, dz);
    // A module without a geometry for this part gets one at the body's place.
    const auto& geometries = module_->getGeometries();
    if (geometries.size() > static_cast<std::size_t>(part_)) {
        Geometry g = geometries[part_];
        g.x += static_cast<float>(dx);
        g.y += static_cast<float>(dy);
        module_->setGeometry(g, static_cast<std::size_t>(part_));
    } else {
        storeGeometry(0, 0);
    }
}

void Body::translate(const GLVector& delta) {
    GLObject::translate(delta);
    // The other move overrides store the new position with a size of 0 × 0.
    storeGeometry(0, 0);
}

void Body::moveTo(const GLVector& position) {
    GLObject::moveTo(position);
    storeGeometry(0, 0);
}

void Body::setPositionXYZ(double x, double y, double z) {
    GLObject::setPositionXYZ(x, y, z);
    storeGeometry(0, 0);
}

bool Body::isDirty() const {
    // lastMode_ and lastName_ change only in drawSelf, so this stays true, and the width is
    // recomputed on every call, until the next draw.
    if (module_->getProcessingMode() != lastMode_ || module_->getName() != lastName_) {
        const_cast<Body*>(this)->updateWidth();
        return true;
    }
    return GLObject::isDirty();
}

void Body::drawSelf() {
    // Skipped entirely while drawing is off, and dirty_ then stays set.
    if (!PatchbayShell::current().isDrawingEnabled()) return;
    applyMaterial();
    // Selection wins over state. An inactive module otherwise uses defectiveColor_.
    const GLColor fill = selected_ ? selectedColor_ : module_->isActive() ? color_ : defectiveColor_;
    glColor4f(fill.r, fill.g, fill.b, fill.a);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(w, 0);
    glVertex2f(w, h);
    glVertex2f(0, h);
    glEnd();
    lastMode_ = module_->getProcessingMode();
    lastName_ = module_->getName();

    const int flags = scene_ ? scene_->getDisplayFlags() : 0;
    // The badge is drawn only when the scene shows processing modes and the module is not
    // processing. It is a 19-wide quad right of the body, from h − 20 to h, with the mute texture
    // for Mute and the pass-through texture otherwise. A texture of 0 leaves a plain white quad.
    if ((flags & Scene::ShowProcessingModes) && lastMode_ != ProcessingMode::Process) {
        const Skin& skin = Skin::instance();
        const unsigned texture =
            lastMode_ == ProcessingMode::Mute ? skin.muteTexture() : skin.passThroughTexture();
        if (texture != 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        glColor4f(1, 1, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(w + 1, h - 20);
        glTexCoord2f(1, 0);
        glVertex2f(w + 20, h - 20);
        glTexCoord2f(1, 1);
        glVertex2f(w + 20, h);
        glTexCoord2f(0, 1);
        glVertex2f(w + 1, h);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }

    glLineWidth(1.0f);
    if (selected_) glColor3f(1, 1, 0);
    else glColor3f(0, 0.2f, 1);
    glBegin(GL_LINES);
    // Six lines at k·h/6 for k = 0 to 5; the top edge h is not among them. With h = 20 they fall
    // at 0, 3.33, 6.67, 10, 13.33 and 16.67.
    for (int k = 0; k < 6; ++k) {
        glVertex2f(0, k * h / 6);
        glVertex2f(w, k * h / 6);
    }
    glEnd();

    // One grey level per corner, taken in order from (0,0) round to (0,h); selected bodies use the
    // brighter set.
    static const float normal[4] = {0.3f, 0.15f, 0.4f, 0.5f};
    static const float chosen[4] = {0.6f, 0.3f, 0.8f, 1.0f};
    const float* greys = selected_ ? chosen : normal;
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    glLineWidth(2.3f);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 4; ++i) {
        glColor3f(greys[i], greys[i], greys[i]);
        glVertex2f(corners[i][0], corners[i][1]);
    }
    glEnd();

    if (scene_) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(labelColor_.r, labelColor_.g, labelColor_.b, labelColor_.a);
        // The label is offset by 5,5 and the offset undone afterwards, so the marks and later
        // children are not shifted.
        glTranslatef(5, 5, 0);
        // Groups get the italic font and other modules the main font.
        scene_->renderText(dynamic_cast<GizmolGroup*>(module_) ? Scene::ItalicFont : Scene::MainFont, lastName_);
        glTranslatef(-5, -5, 0);

        if (flags & Scene::ShowSyncMarks) {
            char text[32];
            auto mark = [&](const std::string& s, float y, float r, float g, float b) {
                // Marks are right-aligned to end 2 units left of the body. An advance of 14.6
                // rounds to 15 and gives a start of −17.
                const float start = -2.0f - std::lround(scene_->textAdvance(Scene::StateFont, s));
                glColor3f(r, g, b);
                glTranslatef(start, y, 0);
                scene_->renderText(Scene::StateFont, s);
                glTranslatef(-start, -y, 0);
            };
            // A tempo source shows "m<number>" at y 0, a follower shows "s<number>" at y 10 (a
            // grey "s" when unsynced), and a polyphonic module shows "p(<voices>)" at y 18.
            if (module_->hasCapability(GizmolCapability::TempoSource)) {
                if (auto* source = dynamic_cast<SyncSource*>(module_)) {
                    std::snprintf(text, sizeof text, "m%d", source->getNumber());
                    mark(text, 0, 0, 0.8f, 0);
                }
            }
            if (module_->hasCapability(GizmolCapability::FollowsTempo)) {
                if (SyncSource* source = module_->getSyncSource()) {
                    std::snprintf(text, sizeof text, "s%d", source->getNumber());
                    mark(text, 10, 0, 0.8f, 0);
                } else {
                    mark("s", 10, 0.5f, 0.5f, 0.5f);
                }
            }
            if (auto* poly = dynamic_cast<PolyphonicGizmol*>(module_)) {
                std::snprintf(text, sizeof text, "p(%u)", static_cast<unsigned>(poly->getVoiceCount()));
                mark(text, 18, 0, 0.8f, 0);
            }
        }
    }
    // Texturing is turned off even when no scene drew a label. Clearing dirty_ ends the redraw
    // request.
    glDisable(GL_TEXTURE_2D);
    dirty_ = false;
}

void Body::pickPoint(int x, int y, std::vector<GLObject*>& hits) {
    // Children are tested first, so a connector hit lands in hits before its body.
    GLObject::pickPoint(x, y, hits);
    // The test is inclusive on all four edges, in scene coordinates.
    if (position_.x <= x && x <= position_.x + width_ && position_.y <= y && y <= position_.y + height_)
        hits.push_back(this);
}

void Body::pickRect(int x1, int y1, int x2, int y2, std::vector<GLObject*>& hits) {
    GLObject::pickRect(x1, y1, x2, y2, hits);
    // The test uses open intervals. Either the body's left edge lies strictly inside (x1, x2) or
    // x1 lies strictly inside the body's span: x1 = 10, x2 = 50 and a body at x 30 count, but a
    // body at exactly x 10 does not. The y test works the same way.
    const bool inX = (x1 < position_.x && position_.x < x2) || (position_.x < x1 && x1 < position_.x + width_);
    const bool inY = (y1 < position_.y && position_.y < y2) || (position_.y < y1 && y1 < position_.y + height_);
    if (inX && inY) hits.push_back(this);
}

}  // namespace sarnox
