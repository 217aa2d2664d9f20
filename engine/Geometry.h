// A rectangle of four floats: a body on the patchbay or an editor window.
#pragma once

namespace sarnox {

/// Position and size (x, y, width, height) of one drawn body of a module or of
/// an editor window. A new geometry is (-1, -1, 0, 0); a module's editor
/// rectangle starts at (-1, -1, -1, -1).
struct Geometry {
    float x = -1.0f;
    float y = -1.0f;
    float w = 0.0f;
    float h = 0.0f;

    Geometry() = default;
    Geometry(float xValue, float yValue, float wValue, float hValue)
        : x(xValue), y(yValue), w(wValue), h(hValue) {}

    bool operator==(const Geometry& other) const {
        return x == other.x && y == other.y && w == other.w && h == other.h;
    }
    bool operator!=(const Geometry& other) const { return !(*this == other); }
};

}  // namespace sarnox
