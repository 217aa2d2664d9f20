/*
 * A 10 by 10 handle at one end of a cable, kept on its connector. Every move, position set and
 * selection change copies the connector's position back and ignores the values passed. A highlight
 * is handed on to the connector. The handle is drawn only while it is selected and the shell's
 * drawing switch is on.
 */
#include "patchbay/ControlPoint.h"

#include <GL/gl.h>

#include "patchbay/Connector.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Skin.h"

namespace sarnox {

namespace {

// Kind 0 and any unknown kind take the sample colour.
SkinColor selectedColorOfKind(int kind) {
    switch (kind) {
        case 1: return SkinColor::MidiCableSelected;
        case 2: return SkinColor::MagnitudeCableSelected;
        case 3: return SkinColor::FrequencyCableSelected;
        default: return SkinColor::SampleCableSelected;
    }
}

}  // namespace

ControlPoint::ControlPoint(GLObject* cable, Connector* connector)
    : GLObject(cable, connector->getPosition(), GLColor()), connector_(connector) {
    // The connector is dereferenced here, so one must be given. The colour stays fixed even if
    // setConnector later points at another connector.
    selectedColor_ = Skin::instance().getColor(selectedColorOfKind(connector->getKind()));
}

void ControlPoint::followConnector() {
    // With no connector the position stays, but the handle is still marked for redrawing.
    if (connector_) position_ = connector_->getPosition();
    dirty_ = true;
}

void ControlPoint::setSelected(bool selected) {
    selected_ = selected;
    followConnector();
}

void ControlPoint::setHighlighted(bool highlighted) {
    if (connector_) connector_->setHighlighted(highlighted);
}

void ControlPoint::translate(const GLVector&) { followConnector(); }
void ControlPoint::translateSelf(double, double, double) { followConnector(); }
void ControlPoint::moveTo(const GLVector&) { followConnector(); }
void ControlPoint::setPositionXYZ(double, double, double) { followConnector(); }

void ControlPoint::drawSelf() {
    // An unselected handle draws nothing and keeps its dirty flag.
    if (!PatchbayShell::current().isDrawingEnabled() || !selected_) return;
    applyMaterial();
    glColor3f(selectedColor_.r, selectedColor_.g, selectedColor_.b);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(width_, 0);
    glVertex2i(width_, height_);
    glVertex2i(0, height_);
    glEnd();
    dirty_ = false;
}

void ControlPoint::pickPoint(int x, int y, std::vector<GLObject*>& hits) {
    // Unlike Connector, no children are picked; only the handle's own rectangle counts, edges
    // included.
    if (position_.x <= x && x <= position_.x + width_ && position_.y <= y && y <= position_.y + height_)
        hits.push_back(this);
}

}  // namespace sarnox
