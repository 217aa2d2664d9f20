/*
 * Draws a link as a cubic Bezier curve from the producer's output connector to the listener's
 * input connector, and tests scene points and rectangles against that curve for picking. Both ends
 * are looked up through the scene by module id, direction and channel, once when the cable is made
 * and again by resolve before each selection, hover, draw and pick. resolve also rebinds the two
 * ControlPoint handles to the connectors it finds. Once a lookup fails the cable stays dead and
 * ignores those calls. curveBetween builds the control points that drawSelf evaluates and both hit
 * tests use, and the producer's connector kind picks the three skin colours.
 */
#include "patchbay/Cable.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/intl.h>

#include "engine/Gizmol.h"
#include "patchbay/Body.h"
#include "patchbay/Connector.h"
#include "patchbay/ControlPoint.h"
#include "patchbay/HoverStatus.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"
#include "patchbay/Skin.h"

namespace sarnox {

namespace {

struct KindColors {
    SkinColor base, selected, highlight;
};

// Kind 1 uses the MIDI colours, 2 magnitude, 3 frequency, and any other value the sample colours.
KindColors colorsOfKind(int kind) {
    switch (kind) {
        case 1: return {SkinColor::MidiCable, SkinColor::MidiCableSelected, SkinColor::MidiCableHighlight};
        case 2:
            return {SkinColor::MagnitudeCable, SkinColor::MagnitudeCableSelected, SkinColor::MagnitudeCableHighlight};
        case 3:
            return {SkinColor::FrequencyCable, SkinColor::FrequencyCableSelected, SkinColor::FrequencyCableHighlight};
        default: return {SkinColor::SampleCable, SkinColor::SampleCableSelected, SkinColor::SampleCableHighlight};
    }
}

// An input connector attaches at y + height, an output at its own y.
float edge(const Connector& c) {
    return c.getDirection() == Connector::Input ? c.getPosition().y + static_cast<float>(c.getHeight())
                                                : c.getPosition().y;
}

}  // namespace

// Cubic Bernstein form: t = 0 gives p[0], t = 1 gives p[3], and t = 0.5 gives (p0 + 3p1 + 3p2 +
// p3)/8.
float CableCurve::xAt(float t) const {
    const float s = 1.0f - t;
    return s * s * s * p[0].x + 3 * s * s * t * p[1].x + 3 * s * t * t * p[2].x + t * t * t * p[3].x;
}

float CableCurve::yAt(float t) const {
    const float s = 1.0f - t;
    return s * s * s * p[0].y + 3 * s * s * t * p[1].y + 3 * s * t * t * p[2].y + t * t * t * p[3].y;
}

CableCurve Cable::curveBetween(const Connector& o, const Connector& i) {
    const double dy = std::fabs(static_cast<double>(o.getPosition().y) - i.getPosition().y);
    // The pull is the vertical gap, capped at 120 and truncated. Output y 100 and input y 300 give
    // d = 120, so p1 is 120 below the output edge and p2 is 120 above the input edge in y.
    const int d = static_cast<int>(std::min(dy, 120.0));
    auto bend = [d](const Connector& c) { return c.getDirection() == Connector::Input ? d : -d; };
    // Each control point shares its end's x at the connector's centre. The hit tests rely on this.
    const float ox = o.getPosition().x + static_cast<float>(o.getWidth() / 2);
    const float ix = i.getPosition().x + static_cast<float>(i.getWidth() / 2);
    CableCurve curve;
    curve.p[0] = GLVector(ox, edge(o), 0);
    curve.p[1] = GLVector(ox, edge(o) + bend(o), 0);
    curve.p[2] = GLVector(ix, edge(i) + bend(i), 0);
    curve.p[3] = GLVector(ix, edge(i), 0);
    return curve;
}

bool Cable::curveHitsPoint(const CableCurve& c, int mx, int my) {
    const float x0 = c.p[0].x, x3 = c.p[3].x;
    const float y0 = c.p[0].y, y1 = c.p[1].y, y2 = c.p[2].y, y3 = c.p[3].y;
    const float minY = std::min({y0, y1, y2, y3}), maxY = std::max({y0, y1, y2, y3});
    // The box takes x from the two ends only, which is enough because the control points share
    // those x values.
    if (mx < std::min(x0, x3) || mx > std::max(x0, x3) || my < minY || my > maxY) return false;
    auto yOf = [&](float t) {
        const float s = 1 - t;
        return s * s * s * y0 + 3 * s * s * t * y1 + 3 * s * t * t * y2 + t * t * t * y3;
    };
    float a = 0, b = 1;
    // Ends within 3 in x count as a vertical curve. Nine halvings of t by y (down to 1/512) look
    // for a point within 4 of the curve.
    if (x3 - 3 <= x0 && x0 <= x3 + 3) {
        for (int i = 0; i < 9; ++i) {
            const float t = (a + b) / 2;
            const float y = yOf(t);
            if (y - 4 <= my && my <= y + 4) return true;
            if (my <= y) a = t;
            else b = t;
        }
        return false;
    }
    // Otherwise it bisects t on x, using x0 and x3 for the control x values. The first sample
    // within 2 in x alone decides, by whether y is within 4. The side kept depends on whether the
    // curve runs left to right.
    for (int i = 0; i < 9; ++i) {
        const float t = (a + b) / 2, s = 1 - t;
        const float x = s * s * s * x0 + 3 * s * s * t * x0 + 3 * s * t * t * x3 + t * t * t * x3;
        if (x - 2 <= mx && mx <= x + 2) {
            const float y = yOf(t);
            return y - 4 <= my && my <= y + 4;
        }
        if (mx <= x) {
            if (x0 < x3) b = t;
            else a = t;
        } else {
            if (x0 < x3) a = t;
            else b = t;
        }
    }
    return false;
}

bool Cable::curveHitsRect(const CableCurve& c, int x1, int y1, int x2, int y2) {
    const float minX = std::min(c.p[0].x, c.p[3].x), maxX = std::max(c.p[0].x, c.p[3].x);
    const float minY = std::min({c.p[0].y, c.p[1].y, c.p[2].y, c.p[3].y});
    const float maxY = std::max({c.p[0].y, c.p[1].y, c.p[2].y, c.p[3].y});
    // Quick rejection with open intervals, as in Body::pickRect.
    const bool inX = (x1 < minX && minX < x2) || (minX < x1 && x1 < maxX);
    const bool inY = (y1 < minY && minY < y2) || (minY < y1 && y1 < maxY);
    if (!inX || !inY) return false;
    // 31 samples, the same density as the drawing. A rectangle that falls between two samples is
    // missed.
    for (int i = 0; i <= 30; ++i) {
        const float t = i / 30.0f;
        const float x = c.xAt(t), y = c.yAt(t);
        if (x1 <= x && x <= x2 && y1 <= y && y <= y2) return true;
    }
    return false;
}

Cable::Cable(Scene* scene, const LinkDescription& link, const GLColor& color)
    : GLObject(scene, GLVector(), color), scene_(scene), link_(link) {
    producer_ = scene_->findConnector(link_.producerId, Connector::Output, link_.producerChannel);
    listener_ = scene_->findConnector(link_.listenerId, Connector::Input, link_.listenerChannel);
    // With either end missing the cable is dead from the start, with no handles and no kind
    // colours.
    if (!producer_ || !listener_) {
        alive_ = false;
        producer_ = listener_ = nullptr;
        return;
    }
    const KindColors colors = colorsOfKind(producer_->getKind());
    const Skin& skin = Skin::instance();
    color_ = skin.getColor(colors.base);
    selectedColor_ = skin.getColor(colors.selected);
    highlightColor_ = skin.getColor(colors.highlight);
    // One handle per end, bound to that end's connector.
    producerHandle_ = new ControlPoint(this, producer_);
    listenerHandle_ = new ControlPoint(this, listener_);
}

bool Cable::resolve() {
    // A dead cable never looks up again.
    if (!alive_) return false;
    producer_ = scene_->findConnector(link_.producerId, Connector::Output, link_.producerChannel);
    listener_ = scene_->findConnector(link_.listenerId, Connector::Input, link_.listenerChannel);
    if (!producer_ || !listener_) {
        alive_ = false;
        producer_ = listener_ = nullptr;
        // On failure the handles lose their connectors rather than keep the old ones.
        if (producerHandle_) producerHandle_->setConnector(nullptr);
        if (listenerHandle_) listenerHandle_->setConnector(nullptr);
        return false;
    }
    // Bodies may have been made again: the handles follow the connectors found now.
    producerHandle_->setConnector(producer_);
    listenerHandle_->setConnector(listener_);
    return true;
}

// Looks the ends up on every call, so a cable alive before can answer false after its bodies go.
bool Cable::isAlive() { return resolve(); }

void Cable::setSelected(bool selected) {
    selected_ = selected;
    dirty_ = true;
    // The handles follow the selection only while both ends resolve.
    if (resolve()) {
        producerHandle_->setSelected(selected);
        listenerHandle_->setSelected(selected);
    }
}

void Cable::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    dirty_ = true;
    if (!highlighted || !resolve()) {
        showHoverText("");
        return;
    }
    // A connector without a module contributes an empty name.
    const std::string producer = producer_ && producer_->getModule() ? producer_->getModule()->getName() : "";
    const std::string listener = listener_ && listener_->getModule() ? listener_->getModule()->getName() : "";
    showHoverText(wxGetTranslation("Link from ").utf8_string() + producer + wxGetTranslation(" to ").utf8_string() +
                  listener);
}

void Cable::drawSelf() {
    // Skipped while drawing is off or the cable is dead; dirty_ then stays set.
    if (!PatchbayShell::current().isDrawingEnabled() || !resolve()) return;
    applyMaterial();
    const CableCurve curve = curveBetween(*producer_, *listener_);
    auto* body = dynamic_cast<Body*>(producer_->getParent());
    // Red when the producer body's module is inactive; otherwise the current colour is kept.
    if (body && body->getGizmol() && !body->getGizmol()->isActive()) glColor3f(1, 0, 0);
    GLfloat points[12];
    for (int i = 0; i < 4; ++i) {
        points[3 * i] = curve.p[i].x;
        points[3 * i + 1] = curve.p[i].y;
        points[3 * i + 2] = 0;
    }
    // 4 points of stride 3 make a cubic map over t from 0 to 1.
    glMap1f(GL_MAP1_VERTEX_3, 0.0f, 1.0f, 3, 4, points);
    glEnable(GL_MAP1_VERTEX_3);
    glLineWidth(1.5f);
    glBegin(GL_LINE_STRIP);
    // 31 evaluations, matching curveHitsRect's samples.
    for (int i = 0; i <= 30; ++i) glEvalCoord1f(static_cast<GLfloat>(i) / 30.0f);
    glEnd();
    dirty_ = false;
}

void Cable::pickPoint(int x, int y, std::vector<GLObject*>& hits) {
    GLObject::pickPoint(x, y, hits);
    // Children, the handles included, are tested before the curve.
    if (resolve() && curveHitsPoint(curveBetween(*producer_, *listener_), x, y)) hits.push_back(this);
}

void Cable::pickRect(int x1, int y1, int x2, int y2, std::vector<GLObject*>& hits) {
    GLObject::pickRect(x1, y1, x2, y2, hits);
    if (resolve() && curveHitsRect(curveBetween(*producer_, *listener_), x1, y1, x2, y2)) hits.push_back(this);
}

}  // namespace sarnox
