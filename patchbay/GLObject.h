// The base of everything the patchbay draws: a tree of objects in scene coordinates.
#pragma once

#include <vector>

#include "patchbay/GLColor.h"
#include "patchbay/GLVector.h"

namespace sarnox {

/// A drawn object: position (its lower-left corner, scene coordinates),
/// colours, selection, hover and dirty flags, and owned children (whose
/// positions are scene coordinates too, not relative to the parent).
/// A new object appends itself to its parent's children. GUI thread only.
class GLObject {
public:
    GLObject(GLObject* parent, const GLVector& position, const GLColor& color);
    virtual ~GLObject();

    GLObject(const GLObject&) = delete;
    GLObject& operator=(const GLObject&) = delete;

    /// The run-wide unique number of the object.
    int getId() const { return id_; }

    virtual GLVector getPosition() const { return position_; }
    virtual void setPosition(const GLVector& position);
    virtual GLColor getColor() const { return color_; }
    virtual void setSelectedColor(const GLColor& color);
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return selected_; }
    virtual bool isAlive() { return alive_; }
    virtual void setHighlightColor(const GLColor& color);
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return highlighted_; }
    virtual void setFixed(bool fixed);
    virtual bool isFixed() const { return fixed_; }
    /// Deletes and removes the children that are not alive; answers how many.
    virtual int purgeDeadChildren();
    virtual void addChild(GLObject* child);
    virtual std::vector<GLObject*>& children() { return children_; }
    /// Removes the first matching child without deleting it; null when it is not a child.
    virtual GLObject* removeChild(GLObject* child);
    virtual GLObject* findById(int id);
    virtual GLObject* getParent() const { return parent_; }
    /// Moves the object and its whole subtree.
    virtual void translate(const GLVector& delta);
    /// Moves the object alone.
    virtual void translateSelf(double dx, double dy, double dz);
    /// Places the object and moves its subtree by the same difference.
    virtual void moveTo(const GLVector& position);
    /// Places the object alone.
    virtual void setPositionXYZ(double x, double y, double z);
    /// Appends the selected objects of the subtree (children's subtrees first, then itself).
    virtual void collectSelected(std::vector<GLObject*>& selected);
    virtual bool isDirty() const;
    virtual void setDirty(bool dirty);
    /// Draws the object itself at the origin of the current modelview.
    virtual void drawSelf();
    /// Appends what the scene point hits (the base asks the children).
    virtual void pickPoint(int x, int y, std::vector<GLObject*>& hits);
    /// Appends what the scene rectangle (x1 <= x2, y1 <= y2) hits (the base asks the children).
    virtual void pickRect(int x1, int y1, int x2, int y2, std::vector<GLObject*>& hits);

    /// Draws the subtree: children first, then the current colour (selected,
    /// highlighted or base) and drawSelf at the position. Leaves the modelview
    /// as it found it.
    void draw();

    /// The colour draw() uses for the object now.
    GLColor currentColor() const;
    const GLColor& getSelectedColor() const { return selectedColor_; }
    const GLColor& getHighlightColor() const { return highlightColor_; }

protected:
    /// Sets the front material: the highlight colour while hovered, else none.
    void applyMaterial() const;

    int id_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool alive_ = true;
    bool fixed_ = false;
    bool dirty_ = true;
    GLVector position_;
    GLColor color_;
    GLColor selectedColor_{1.0f, 1.0f, 0.6f, 1.0f};
    GLColor highlightColor_{0.8f, 0.8f, 0.8f, 1.0f};
    std::vector<GLObject*> children_;
    GLObject* parent_;
    GLColor defectiveColor_;
};

}  // namespace sarnox
