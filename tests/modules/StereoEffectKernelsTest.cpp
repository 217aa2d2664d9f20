// Tests of the sample-rate and bit-depth reducer and of the stereo width mix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "modules/SampleRateBitReducerKernel.h"
#include "modules/StereoWidthKernel.h"
#include "modules/TestSignals.h"

namespace sarnox {
namespace {

using test::inf;
using test::nan;

TEST(SampleRateBitReducerKernel, AmountsBecomeHoldLengthsAndStepCounts) {
    struct Case {
        float amount;
        int holdLength;
        int steps;
    };
    const Case cases[] = {
        {1.0f, 0, 1024}, {0.0f, 100, 1},  {0.5f, 50, 32}, {0.9f, 10, 512}, {0.25f, 75, 4},  // 2.5 rounds to the even 2
        {0.35f, 65, 16},                                                                    // 3.5 rounds to the even 4
        {-2.0f, 100, 1}, {7.0f, 0, 1024}, {nan, 0, 1024}, {inf, 0, 1024},  {-inf, 100, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SampleRateBitReducerKernel::holdLengthFor(c.amount), c.holdLength) << c.amount;
        EXPECT_EQ(SampleRateBitReducerKernel::stepsFor(c.amount), c.steps) << c.amount;
    }
}

std::vector<float> reduce(SampleRateBitReducerKernel& kernel, const std::vector<float>& left,
                          std::vector<float>* right = nullptr) {
    std::vector<float> r = right ? *right : left, out0(left.size()), out1(left.size());
    kernel.process(left.data(), r.data(), out0.data(), out1.data(), static_cast<int>(left.size()));
    if (right) *right = out1;
    return out0;
}

TEST(SampleRateBitReducerKernel, QuantisesToTheNearestStep) {
    SampleRateBitReducerKernel kernel;
    kernel.setSteps(1024);
    EXPECT_EQ(reduce(kernel, {0.3f})[0], 307.0f / 1024.0f);
    EXPECT_EQ(reduce(kernel, {-0.3f})[0], -307.0f / 1024.0f);
    EXPECT_EQ(reduce(kernel, {1.0f})[0], 1.0f);
    // One step per unit: whole numbers, ties to even, full scale stays full scale.
    kernel.setSteps(1);
    const std::vector<float> in = {0.3f, -0.3f, 0.0f, 0.5f, 1.0f, -1.0f, 1.5f, 2.5f, 0.7f};
    const std::vector<float> expected = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 2.0f, 2.0f, 1.0f};
    const auto out = reduce(kernel, in);
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(std::signbit(out[1]));  // -0.3 rounds to +0
    // Values too large to carry a fraction pass as they are.
    EXPECT_EQ(reduce(kernel, {3e38f})[0], 3e38f);
    EXPECT_EQ(reduce(kernel, {-inf})[0], -inf);
}

TEST(SampleRateBitReducerKernel, HoldsEachPairForTheHoldLength) {
    SampleRateBitReducerKernel kernel;
    kernel.setSteps(1024);
    kernel.holdLength = 2;
    std::vector<float> left = {1, 2, 3, 4, 5, 6, 7}, right = {-1, -2, -3, -4, -5, -6, -7};
    // A new kernel holds its empty pair for the first two samples, then takes every third.
    const auto out = reduce(kernel, left, &right);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 3, 3, 3, 6, 6}));
    EXPECT_EQ(right, (std::vector<float>{0, 0, -3, -3, -3, -6, -6}));
    // The count carries over into the next block.
    EXPECT_EQ(reduce(kernel, {8, 9, 10}), (std::vector<float>{6, 9, 9}));
}

TEST(StereoWidthKernel, WidthMixesEachSideIntoTheOther) {
    struct Case {
        float width;
        float left, right;  // outputs for the inputs (1, 0)
    };
    const Case cases[] = {{1.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.5f},  {0.5f, 0.75f, 0.25f},
                          {3.0f, 1.0f, 0.0f}, {-1.0f, 0.5f, 0.5f}, {nan, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        const StereoWidthKernel kernel = StereoWidthKernel::forWidth(c.width);
        const float in0[2] = {1.0f, 0.0f}, in1[2] = {0.0f, 1.0f};
        float out0[2], out1[2];
        kernel.process(in0, in1, out0, out1, 2);
        EXPECT_EQ(out0[0], c.left) << c.width;
        EXPECT_EQ(out1[0], c.right) << c.width;
        EXPECT_EQ(out0[1], c.right) << c.width;  // the right input mirrors it
        EXPECT_EQ(out1[1], c.left) << c.width;
    }
}

}  // namespace
}  // namespace sarnox
