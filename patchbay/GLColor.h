// A colour of the patchbay's drawing: red, green, blue and alpha in 0..1.
#pragma once

namespace sarnox {

/// Four floats red, green, blue, alpha (0..1).
struct GLColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    GLColor() = default;
    GLColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    bool operator==(const GLColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const GLColor& o) const { return !(*this == o); }
};

}  // namespace sarnox
