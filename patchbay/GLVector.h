// A point of the patchbay scene (x, y, z floats; y points up).
#pragma once

namespace sarnox {

/// A point or a move in scene coordinates.
struct GLVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    GLVector() = default;
    GLVector(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    bool operator==(const GLVector& o) const { return x == o.x && y == o.y && z == o.z; }
};

}  // namespace sarnox
