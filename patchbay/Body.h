// The box that shows one module on the patchbay, with its connectors and marks.
#pragma once

#include <string>

#include "engine/Gizmol.h"
#include "patchbay/GLObject.h"

namespace sarnox {

class Gizmol;
class Scene;

/// A module's body: inputs on the top edge, outputs hanging below the bottom
/// edge, the name inside, marks for processing mode, tempo and polyphony.
/// A duplex audio device has two bodies (part 0 carries the inputs, part 1 the
/// outputs). Moving a body keeps the module's geometry of its part in step.
/// GUI thread only.
class Body : public GLObject {
public:
    /// Makes the body or bodies of a module in the scene; answers the first.
    static Body* create(Scene* scene, Gizmol* module, double width, double height, const GLVector& position,
                        const GLColor& color);

    Body(Scene* scene, Gizmol* module, double width, double height, const GLVector& position, const GLColor& color,
         int part);

    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void translate(const GLVector& delta) override;
    void translateSelf(double dx, double dy, double dz) override;
    void moveTo(const GLVector& position) override;
    void setPositionXYZ(double x, double y, double z) override;
    bool isDirty() const override;
    void drawSelf() override;
    void pickPoint(int x, int y, std::vector<GLObject*>& hits) override;
    void pickRect(int x1, int y1, int x2, int y2, std::vector<GLObject*>& hits) override;
    void addChild(GLObject* child) override;

    virtual Gizmol* getGizmol() const { return module_; }
    virtual void updateWidth();
    virtual int getPart() const { return part_; }
    virtual double getWidth() const { return width_; }
    virtual double getHeight() const { return height_; }

    /// The hover text of the body.
    std::string hoverText() const;

private:
    /// Stores the body's position (and the given size) as its part's geometry.
    void storeGeometry(float w, float h);

    double width_;
    double height_;
    Gizmol* module_;
    GLColor labelColor_;
    int part_;
    mutable ProcessingMode lastMode_;
    mutable std::string lastName_;
    Scene* scene_;
};

}  // namespace sarnox
