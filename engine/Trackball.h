// A virtual trackball that turns mouse drags into rotations, with quaternion composition and rotation matrices.
#pragma once

namespace sarnox {

/// A rotation: vector part x, y, z and scalar part w.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

/// The rotation of a drag from p1 to p2, both in the view's normalised
/// coordinates (-1 to 1): the points are projected onto a sphere of radius
/// 0.8 near the centre and onto a hyperbolic sheet farther out; a drag across
/// the whole view is at most a half turn. A drag of length 0 gives the
/// identity. Any thread; lock-free.
Quaternion trackballRotation(float p1x, float p1y, float p2x, float p2y);

/// The composition of two rotations (q1 first, then q2) into out. Every 98th
/// call, counted over all callers, divides out by its squared length, which
/// keeps long chains of compositions near unit length. Any thread; lock-free.
void addQuaternions(const Quaternion& q1, const Quaternion& q2, Quaternion& out);

/// The 4x4 rotation matrix of a unit quaternion, row by row. Any thread; lock-free.
void quaternionToMatrix(const Quaternion& q, float out[16]);

/// TEST ONLY: restarts the call count of addQuaternions. Any thread; lock-free.
void resetQuaternionCompositionCountForTests();

}  // namespace sarnox
