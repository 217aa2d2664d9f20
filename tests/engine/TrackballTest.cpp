// Tests of the virtual trackball and its quaternions.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Trackball.h"

namespace sarnox {
namespace {

float lengthOf(const Quaternion& q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

TEST(TrackballTest, DragOfLengthZeroIsTheIdentity) {
    Quaternion q = trackballRotation(0.3f, -0.2f, 0.3f, -0.2f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
}

TEST(TrackballTest, HorizontalDragTurnsAboutTheVerticalAxis) {
    Quaternion q = trackballRotation(-0.1f, 0.0f, 0.1f, 0.0f);
    EXPECT_NEAR(lengthOf(q), 1.0f, 1e-6f);
    EXPECT_NEAR(q.x, 0.0f, 1e-7f);
    EXPECT_NEAR(q.z, 0.0f, 1e-7f);
    EXPECT_LT(q.y, 0.0f);  // axis p2 x p1
    // Both points lie on the sphere at the same height, 0.2 apart: phi = 2 asin(0.2 / 1.6).
    double phi = 2.0 * std::asin(0.2 * 0.625);
    EXPECT_NEAR(q.w, std::cos(phi / 2.0), 1e-6);
}

TEST(TrackballTest, DragAcrossTheViewIsClampedToAHalfTurn) {
    Quaternion q = trackballRotation(-1.0f, -1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);  // phi = pi
    EXPECT_NEAR(lengthOf(q), 1.0f, 1e-6f);
}

TEST(TrackballTest, CompositionOfTwoQuarterTurns) {
    const float s = std::sqrt(0.5f);
    Quaternion quarterZ{0.0f, 0.0f, s, s};
    Quaternion out;
    resetQuaternionCompositionCountForTests();
    addQuaternions(quarterZ, quarterZ, out);
    EXPECT_NEAR(out.z, 1.0f, 1e-6f);  // a half turn about z
    EXPECT_NEAR(out.w, 0.0f, 1e-6f);
    float m[16];
    quaternionToMatrix(out, m);
    const float expected[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
    quaternionToMatrix(quarterZ, m);
    // Row 0 of a quarter turn about z: (0, -1, 0, 0).
    EXPECT_NEAR(m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[1], -1.0f, 1e-6f);
    EXPECT_NEAR(m[4], 1.0f, 1e-6f);
}

TEST(TrackballTest, The98thCompositionIsDividedByItsSquaredLength) {
    Quaternion doubled{0.0f, 0.0f, 0.0f, 2.0f};
    Quaternion identity;
    Quaternion out;
    resetQuaternionCompositionCountForTests();
    for (int call = 1; call <= 97; ++call) {
        addQuaternions(doubled, identity, out);
        ASSERT_FLOAT_EQ(out.w, 2.0f) << call;
    }
    addQuaternions(doubled, identity, out);
    EXPECT_FLOAT_EQ(out.w, 0.5f);  // 2 / 2^2
    addQuaternions(doubled, identity, out);
    EXPECT_FLOAT_EQ(out.w, 2.0f);  // the count starts again
}

}  // namespace
}  // namespace sarnox
