// A virtual trackball that turns mouse drags into rotations, with quaternion composition and rotation matrices.
#include "engine/Trackball.h"

#include <atomic>
#include <cmath>

namespace sarnox {

namespace {

std::atomic<int> compositionCount{0};

struct Vector3 {
    double x, y, z;
};

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

/// Height of (x, y) over the sphere of radius 0.8, or over the hyperbolic sheet
/// outside d = 0.8 * sqrt(1/2).
double projectToSphere(double x, double y) {
    const double d = std::sqrt(x * x + y * y);
    if (d < static_cast<double>(0.56568545f)) return std::sqrt(static_cast<double>(0.64000005f) - d * d);
    return static_cast<double>(0.32000002f) / d;
}

}  // namespace

Quaternion trackballRotation(float p1x, float p1y, float p2x, float p2y) {
    if (p1x == p2x && p1y == p2y) return Quaternion{};
    const Vector3 p1{p1x, p1y, projectToSphere(p1x, p1y)};
    const Vector3 p2{p2x, p2y, projectToSphere(p2x, p2y)};
    const Vector3 axis = cross(p2, p1);
    const double axisLength = length(axis);
    if (!(axisLength > 0.0)) return Quaternion{};  // parallel points: no defined axis

    double t = length(Vector3{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z}) * static_cast<double>(0.625f);
    if (t > 1.0) t = 1.0;
    if (t < -1.0) t = -1.0;
    const double phi = 2.0 * std::asin(t);
    const double scale = std::sin(phi / 2.0) / axisLength;
    return Quaternion{static_cast<float>(axis.x * scale), static_cast<float>(axis.y * scale),
                      static_cast<float>(axis.z * scale), static_cast<float>(std::cos(phi / 2.0))};
}

void addQuaternions(const Quaternion& q1, const Quaternion& q2, Quaternion& out) {
    const double x1 = q1.x, y1 = q1.y, z1 = q1.z, w1 = q1.w;
    const double x2 = q2.x, y2 = q2.y, z2 = q2.z, w2 = q2.w;
    // v = v1 * w2 + v2 * w1 + v2 x v1; w = w1 * w2 - v1 . v2
    double x = x1 * w2 + x2 * w1 + (y2 * z1 - z2 * y1);
    double y = y1 * w2 + y2 * w1 + (z2 * x1 - x2 * z1);
    double z = z1 * w2 + z2 * w1 + (x2 * y1 - y2 * x1);
    double w = w1 * w2 - (x1 * x2 + y1 * y2 + z1 * z2);

    int count = compositionCount.fetch_add(1, std::memory_order_relaxed) + 1;
    if (count > 97) {
        compositionCount.store(0, std::memory_order_relaxed);
        // Divided by the squared length, not the length: for the near-unit
        // quaternions of a drag chain that pulls the length back towards 1 as
        // well, and it keeps the rotations the way stored views expect them.
        const double squaredLength = x * x + y * y + z * z + w * w;
        if (squaredLength > 0.0) {
            x /= squaredLength;
            y /= squaredLength;
            z /= squaredLength;
            w /= squaredLength;
        }
    }
    out = Quaternion{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

void quaternionToMatrix(const Quaternion& q, float out[16]) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double m[16] = {1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y - z * w), 2.0 * (z * x + y * w), 0.0,
                          2.0 * (x * y + z * w), 1.0 - 2.0 * (z * z + x * x), 2.0 * (y * z - x * w), 0.0,
                          2.0 * (z * x - y * w), 2.0 * (y * z + x * w), 1.0 - 2.0 * (y * y + x * x), 0.0,
                          0.0, 0.0, 0.0, 1.0};
    for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(m[i]);
}

void resetQuaternionCompositionCountForTests() { compositionCount.store(0, std::memory_order_relaxed); }

}  // namespace sarnox
