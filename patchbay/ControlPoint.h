// An end handle of a cable: follows its connector, shown while the cable is selected.
#pragma once

#include "patchbay/GLObject.h"

namespace sarnox {

class Connector;

/// One end of a cable (a child of the cable). Every move puts it back on its
/// connector. GUI thread only.
class ControlPoint : public GLObject {
public:
    ControlPoint(GLObject* cable, Connector* connector);

    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void translate(const GLVector& delta) override;
    void translateSelf(double dx, double dy, double dz) override;
    void moveTo(const GLVector& position) override;
    void setPositionXYZ(double x, double y, double z) override;
    void drawSelf() override;
    void pickPoint(int x, int y, std::vector<GLObject*>& hits) override;

    Connector* getConnector() const { return connector_; }
    /// Puts the handle on its connector's position.
    void followConnector();
    /// Points the handle at a connector found again after the bodies were re-made.
    void setConnector(Connector* connector) { connector_ = connector; }

private:
    Connector* connector_;
    int width_ = 10;
    int height_ = 10;
};

}  // namespace sarnox
