// An input or output pin of one stream kind, on a module body or of the group shown.
#pragma once

#include <string>

#include "patchbay/GLObject.h"

namespace sarnox {

class Gizmol;

/// A pin of a module body (its parent) or one of the group's own pins (a
/// direct child of the scene, module = the group). Index: the channel's id on
/// its side. GUI thread only.
class Connector : public GLObject {
public:
    enum Direction { Input = 0, Output = 1 };

    Connector(GLObject* parent, Gizmol* module, double width, double height, int direction, int kind, int index,
              const GLVector& position, const GLColor& color);

    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void drawSelf() override;
    void pickPoint(int x, int y, std::vector<GLObject*>& hits) override;
    void pickRect(int x1, int y1, int x2, int y2, std::vector<GLObject*>& hits) override;
    /// Colour by kind and, for a module's pin, its channel's long name as label.
    virtual void updateAppearance();

    Gizmol* getModule() const { return module_; }
    int getDirection() const { return direction_; }
    int getKind() const { return kind_; }
    int getIndex() const { return index_; }
    double getWidth() const { return width_; }
    double getHeight() const { return height_; }
    const std::string& getLabel() const { return label_; }
    /// The hover text of the connector.
    std::string hoverText() const;

private:
    double width_;
    double height_;
    int direction_;
    int kind_;
    int index_;
    std::string label_;
    Gizmol* module_;
};

}  // namespace sarnox
