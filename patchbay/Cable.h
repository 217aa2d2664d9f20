// A drawn link: a Bezier curve from an output connector to an input connector.
#pragma once

#include "engine/LinkDescription.h"
#include "patchbay/GLObject.h"

namespace sarnox {

class Connector;
class ControlPoint;
class Scene;

/// The four points of a cable's cubic Bezier curve.
struct CableCurve {
    GLVector p[4];

    /// The curve's x and y at t (0..1).
    float xAt(float t) const;
    float yAt(float t) const;
};

/// A link of the group shown, drawn between the producer's output connector
/// and the listener's input connector (looked up through the scene by module
/// id, direction and channel id, so a cable survives the re-making of the
/// bodies it joins). Dead for good once either end cannot be found.
/// GUI thread only.
class Cable : public GLObject {
public:
    /// A cable of the scene; born dead when either end is missing.
    Cable(Scene* scene, const LinkDescription& link, const GLColor& color);

    void setSelected(bool selected) override;
    bool isAlive() override;
    void setHighlighted(bool highlighted) override;
    void drawSelf() override;
    void pickPoint(int x, int y, std::vector<GLObject*>& hits) override;
    void pickRect(int x1, int y1, int x2, int y2, std::vector<GLObject*>& hits) override;

    const LinkDescription& getLink() const { return link_; }
    Connector* getProducerConnector() const { return producer_; }
    Connector* getListenerConnector() const { return listener_; }

    /// The curve between two connectors (producer side first).
    static CableCurve curveBetween(const Connector& producer, const Connector& listener);
    /// Whether a scene point hits the curve.
    static bool curveHitsPoint(const CableCurve& curve, int x, int y);
    /// Whether a scene rectangle (x1 <= x2, y1 <= y2) holds a sample of the curve.
    static bool curveHitsRect(const CableCurve& curve, int x1, int y1, int x2, int y2);

private:
    /// Looks both ends up again; false (and dead for good) when either is gone.
    bool resolve();

    Scene* scene_;
    LinkDescription link_;
    Connector* producer_ = nullptr;
    Connector* listener_ = nullptr;
    ControlPoint* producerHandle_ = nullptr;
    ControlPoint* listenerHandle_ = nullptr;
};

}  // namespace sarnox
