/*
 * Draws and picks a rectangular pin of a module body or of the group shown. Its colour comes from
 * its stream kind, and its label from the module's channel list. The constructor sets the
 * appearance and then tells every Scene among its ancestors that the connectors changed.
 * Highlighting grows the rectangle by 2 on each side and shows the hover text. Selection is passed
 * up to the parent and down to the children.
 */
#include "patchbay/Connector.h"

#include <GL/gl.h>

#include <wx/intl.h>

#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "patchbay/HoverStatus.h"
#include "patchbay/Scene.h"

namespace sarnox {

namespace {

// Each piece of the hover text is translated on its own and returned as UTF-8.
std::string connectorText(const char* text) { return wxGetTranslation(text).utf8_string(); }

}  // namespace

Connector::Connector(GLObject* parent, Gizmol* module, double width, double height, int direction, int kind,
                     int index, const GLVector& position, const GLColor& color)
    : GLObject(parent, position, color),
      width_(width),
      height_(height),
      direction_(direction),
      kind_(kind),
      index_(index),
      module_(module) {
    updateAppearance();
    // Walks the whole parent chain, so every Scene ancestor is told, not only the nearest one.
    for (GLObject* up = parent; up; up = up->getParent())
        if (auto* scene = dynamic_cast<Scene*>(up)) scene->connectorsChanged();
}

void Connector::updateAppearance() {
    // Kinds 0 to 3 get a fixed colour; any other kind keeps the colour given to the constructor.
    switch (kind_) {
        case 0: color_ = GLColor(0, 0, 1, 1); break;
        case 1: color_ = GLColor(1, 1, 1, 1); break;
        case 2: color_ = GLColor(1, 0.5f, 0, 1); break;
        case 3: color_ = GLColor(1, 1, 0, 1); break;
        default: break;
    }
    // A pin with no module, or a pin of a group, keeps an empty label; hoverText then builds its
    // text from the kind and the direction.
    if (!module_ || dynamic_cast<GizmolGroup*>(module_)) return;
    const auto& channels = direction_ == Input ? module_->getInputChannels() : module_->getOutputChannels();
    // An index outside the channel list leaves the label as it was.
    if (index_ >= 0 && static_cast<std::size_t>(index_) < channels.size()) label_ = channels[index_].longName;
}

void Connector::setSelected(bool selected) {
    if (fixed_) return;
    selected_ = selected;
    dirty_ = true;
    // Passed up only when the parent's flag differs, so once both agree the call goes no further
    // up.
    if (parent_ && parent_->isSelected() != selected) parent_->setSelected(selected);
    for (GLObject* child : children_) child->setSelected(selected);
}

std::string Connector::hoverText() const {
    if (!label_.empty()) return label_;
    // The kind words end in a space to join the direction word; kind 2 on an input gives
    // "Magnitude " + "input" + " connector", each part translated.
    static const char* const kinds[] = {"Sample ", "Midi ", "Magnitude ", "Frequency "};
    std::string text = kind_ >= 0 && kind_ < 4 ? connectorText(kinds[kind_]) : std::string();
    text += connectorText(direction_ == Input ? "input" : "output");
    text += connectorText(" connector");
    return text;
}

void Connector::setHighlighted(bool highlighted) {
    // Guarded by highlighted_, so repeating the same value does not grow or shrink twice: 10 by 6
    // at (100, 50) becomes 14 by 10 at (98, 48), and unhighlighting gives back exactly the first
    // rectangle.
    if (highlighted && !highlighted_) {
        position_.x -= 2;
        position_.y -= 2;
        width_ += 4;
        height_ += 4;
    } else if (!highlighted && highlighted_) {
        position_.x += 2;
        position_.y += 2;
        width_ -= 4;
        height_ -= 4;
    }
    highlighted_ = highlighted;
    dirty_ = true;
    // An empty text is passed when the highlight ends.
    showHoverText(highlighted ? hoverText() : std::string());
}

void Connector::drawSelf() {
    applyMaterial();
    const GLColor c = currentColor();
    glColor3f(c.r, c.g, c.b);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(width_, 0);
    glVertex2d(width_, height_);
    glVertex2d(0, height_);
    glEnd();
    dirty_ = false;
}

void Connector::pickPoint(int x, int y, std::vector<GLObject*>& hits) {
    // Children are picked first, then this pin's own rectangle, edges included.
    GLObject::pickPoint(x, y, hits);
    if (position_.x <= x && x <= position_.x + width_ && position_.y <= y && y <= position_.y + height_)
        hits.push_back(this);
}

void Connector::pickRect(int x1, int y1, int x2, int y2, std::vector<GLObject*>& hits) {
    GLObject::pickRect(x1, y1, x2, y2, hits);
    // The rectangle's left edge lies strictly between x1 and x2, or x1 lies strictly inside the
    // rectangle; this takes x1 below x2. A box whose x1 equals position_.x exactly fails both
    // tests and does not hit.
    const bool inX = (x1 < position_.x && position_.x < x2) || (position_.x < x1 && x1 < position_.x + width_);
    const bool inY = (y1 < position_.y && position_.y < y2) || (position_.y < y1 && y1 < position_.y + height_);
    if (inX && inY) hits.push_back(this);
}

}  // namespace sarnox
