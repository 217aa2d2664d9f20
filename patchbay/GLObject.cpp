/*
 * Keeps the patchbay's drawn objects as an owning tree: each object registers with its parent when
 * it is constructed and deletes its children when it is deleted or when purgeDeadChildren finds
 * them no longer alive. Setters mark the object dirty, and isDirty reports a change anywhere in
 * the subtree until drawSelf or setDirty(false) clears it. draw recurses into the children first,
 * then sets the colour chosen by currentColor, shifts the modelview to the object's position, runs
 * drawSelf and shifts back. translate and moveTo carry the subtree along, while translateSelf and
 * setPositionXYZ move the object alone.
 */
#include "patchbay/GLObject.h"

#include <GL/gl.h>

#include <algorithm>

#include "patchbay/Skin.h"

namespace sarnox {

namespace {
// Incremented once per construction, so ids run 0, 1, 2, … for the whole run and are never reused.
int nextObjectId = 0;
}  // namespace

GLObject::GLObject(GLObject* parent, const GLVector& position, const GLColor& color)
    : id_(nextObjectId++),
      position_(position),
      color_(color),
      parent_(parent),
      defectiveColor_(Skin::instance().getColor(SkinColor::Defective)) {
    // The parent owns the child from here on; a null parent makes a root that someone else must
    // delete.
    if (parent_) parent_->addChild(this);
}

GLObject::~GLObject() {
    // The list is moved to a local before deleting, so children_ is already empty while each child
    // is destroyed.
    std::vector<GLObject*> children;
    children.swap(children_);
    for (GLObject* child : children) delete child;
}

void GLObject::setPosition(const GLVector& position) {
    position_ = position;
    dirty_ = true;
}

void GLObject::setSelectedColor(const GLColor& color) {
    selectedColor_ = color;
    dirty_ = true;
}

void GLObject::setSelected(bool selected) {
    selected_ = selected;
    dirty_ = true;
}

void GLObject::setHighlightColor(const GLColor& color) {
    highlightColor_ = color;
    dirty_ = true;
}

void GLObject::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    dirty_ = true;
}

void GLObject::setFixed(bool fixed) {
    fixed_ = fixed;
    dirty_ = true;
}

int GLObject::purgeDeadChildren() {
    int purged = 0;
    // i advances only when the child stays, because erase shifts the next child into slot i; with
    // [A dead, B alive], A is erased and B, now at 0, is checked next.
    for (std::size_t i = 0; i < children_.size();) {
        GLObject* child = children_[i];
        if (!child->isAlive()) {
            children_.erase(children_.begin() + static_cast<long>(i));
            // Deleting the child also deletes its own subtree through the destructor.
            delete child;
            ++purged;
        } else {
            ++i;
        }
    }
    return purged;
}

void GLObject::addChild(GLObject* child) { children_.push_back(child); }

GLObject* GLObject::removeChild(GLObject* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return nullptr;
    // Only the first match is removed, and ownership passes to the caller.
    children_.erase(it);
    return child;
}

// Depth-first search, the object itself before its children in their order.
GLObject* GLObject::findById(int id) {
    if (id_ == id) return this;
    for (GLObject* child : children_)
        if (GLObject* found = child->findById(id)) return found;
    return nullptr;
}

void GLObject::translate(const GLVector& delta) {
    position_.x += delta.x;
    position_.y += delta.y;
    position_.z += delta.z;
    dirty_ = true;
    // Children get the same delta because their positions are scene coordinates, not relative to
    // this object.
    for (GLObject* child : children_) child->translate(delta);
}

void GLObject::translateSelf(double dx, double dy, double dz) {
    position_.x += static_cast<float>(dx);
    position_.y += static_cast<float>(dy);
    position_.z += static_cast<float>(dz);
    dirty_ = true;
}

void GLObject::moveTo(const GLVector& position) {
    // At (10,5,0), moveTo(30,5,0) gives delta (20,0,0), which each child is then translated by.
    const GLVector delta(position.x - position_.x, position.y - position_.y, position.z - position_.z);
    position_ = position;
    dirty_ = true;
    for (GLObject* child : children_) child->translate(delta);
}

void GLObject::setPositionXYZ(double x, double y, double z) {
    position_ = GLVector(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    dirty_ = true;
}

void GLObject::collectSelected(std::vector<GLObject*>& selected) {
    // Children's subtrees go first, so a parent follows its selected descendants in the list.
    for (GLObject* child : children_) child->collectSelected(selected);
    if (selected_) selected.push_back(this);
}

bool GLObject::isDirty() const {
    if (dirty_) return true;
    for (const GLObject* child : children_)
        if (child->isDirty()) return true;
    return false;
}

void GLObject::setDirty(bool dirty) {
    dirty_ = dirty;
    for (GLObject* child : children_) child->setDirty(dirty);
}

void GLObject::applyMaterial() const {
    const GLColor none;
    // Without hover the material is a default GLColor, all four components 0.
    const GLColor& material = highlighted_ ? highlightColor_ : none;
    const GLfloat values[4] = {material.r, material.g, material.b, material.a};
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, values);
}

void GLObject::drawSelf() {
    applyMaterial();
    // The base clears only this object's flag; each child's flag is cleared when draw reaches that
    // child's drawSelf.
    dirty_ = false;
}

void GLObject::pickPoint(int x, int y, std::vector<GLObject*>& hits) {
    // The base has no shape of its own, so only children can add hits.
    for (GLObject* child : children_) child->pickPoint(x, y, hits);
}

void GLObject::pickRect(int x1, int y1, int x2, int y2, std::vector<GLObject*>& hits) {
    for (GLObject* child : children_) child->pickRect(x1, y1, x2, y2, hits);
}

GLColor GLObject::currentColor() const {
    // Selection wins over hover: an object both selected and highlighted draws in selectedColor_.
    if (selected_) return selectedColor_;
    if (highlighted_) return highlightColor_;
    return color_;
}

void GLObject::draw() {
    for (GLObject* child : children_) child->draw();
    const GLColor colour = currentColor();
    // glColor3f takes only red, green and blue, so the alpha of the colour is not used here.
    glColor3f(colour.r, colour.g, colour.b);
    glTranslatef(position_.x, position_.y, position_.z);
    drawSelf();
    // Translating back by the negated position restores the modelview without a matrix push, which
    // holds only if drawSelf leaves the matrix balanced.
    glTranslatef(-position_.x, -position_.y, -position_.z);
}

}  // namespace sarnox
