// Reading a pooled channel at a fractional frame position: the six interpolation kinds of the file players.
#pragma once

#include <cmath>
#include <type_traits>

namespace sarnox {

/// The interpolation kinds, by the number the "Interpolation" choice stores.
enum class FileInterpolation : int {
    Truncation = 0,
    Rounding = 1,
    Linear = 2,
    Spline4 = 3,
    Hermite4 = 4,
    Spline6 = 5,
};

/// Reads channel x at position p with interpolation kind Kind (0 to 5).
///
/// The frame below p is found as the nearest integer (ties to even) of
/// p - 0.4999999, worked out in double precision: in single precision a whole
/// position such as 3 gives 2.5 there, and the tie would read the frame before.
///
/// The caller has made p finite and put it inside 0 to (frames - 1) before the
/// call; the kernels raise it to 1 (4-point kinds) or 2 (6-point spline) so the
/// frames before the position stay inside the array, and reach at most three
/// frames past the last, which land in the channel's guard frames.
/// Any thread; lock-free, allocates nothing.
template <int Kind>
inline float interpolateFrame(const float* x, float p) {
    static_assert(Kind >= 0 && Kind <= 5, "six interpolation kinds");
    if constexpr (Kind == 0) {
        return x[std::lrint(static_cast<double>(p) - 0.4999999)];
    } else if constexpr (Kind == 1) {
        return x[std::lrintf(p)];
    } else if constexpr (Kind == 2) {
        const long i = std::lrint(static_cast<double>(p) - 0.4999999);
        const float f = p - static_cast<float>(i);
        return (1.0f - f) * x[i] + f * x[i + 1];
    } else if constexpr (Kind == 3) {
        p = std::fmax(p, 1.0f);
        const long i = std::lrint(static_cast<double>(p) - 0.4999999);
        const float f = p - static_cast<float>(i);
        const float xm1 = x[i - 1], x0 = x[i], x1 = x[i + 1], x2 = x[i + 2];
        return x0 + 0.5f * f *
                        ((x1 - xm1) +
                         f * ((xm1 - 2.0f * x0 + x1) +
                              f * (9.0f * (x1 - x0) + 3.0f * (xm1 - x2) +
                                   f * (15.0f * (x0 - x1) + 5.0f * (x2 - xm1) +
                                        f * (6.0f * (x1 - x0) + 2.0f * (xm1 - x2))))));
    } else if constexpr (Kind == 4) {
        p = std::fmax(p, 1.0f);
        const long i = std::lrint(static_cast<double>(p) - 0.4999999);
        const float f = p - static_cast<float>(i);
        const float xm1 = x[i - 1], x0 = x[i], x1 = x[i + 1], x2 = x[i + 2];
        return x0 + f * (0.5f * (x1 - xm1) +
                         f * ((xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2) + f * (1.5f * (x0 - x1) + 0.5f * (x2 - xm1))));
    } else {
        p = std::fmax(p, 2.0f);
        const long i = std::lrint(static_cast<double>(p) - 0.4999999);
        const float f = p - static_cast<float>(i);
        const float xm2 = x[i - 2], xm1 = x[i - 1], x0 = x[i], x1 = x[i + 1], x2 = x[i + 2], x3 = x[i + 3];
        constexpr float c = 1.0f / 24.0f;
        return x0 + c * f *
                        (16.0f * (x1 - xm1) + 2.0f * (xm2 - x2) +
                         f * (16.0f * (xm1 + x1) - xm2 - 30.0f * x0 - x2 +
                              f * (66.0f * x1 - 70.0f * x0 - 33.0f * x2 + 39.0f * xm1 + 7.0f * x3 - 9.0f * xm2 +
                                   f * (126.0f * x0 - 124.0f * x1 + 61.0f * x2 - 64.0f * xm1 - 12.0f * x3 +
                                        13.0f * xm2 +
                                        f * (50.0f * (x1 - x0) + 25.0f * (xm1 - x2) + 5.0f * (x3 - xm2))))));
    }
}

/// Calls body(std::integral_constant<int, Kind>) for the stored kind, so that a
/// block's loop is built once per kind and chooses no kernel per sample. Kinds
/// outside 0 to 5 read as the 6-point spline. Any thread; lock-free.
template <typename Body>
inline void withFileInterpolation(int kind, Body&& body) {
    switch (kind) {
        case 0: body(std::integral_constant<int, 0>{}); break;
        case 1: body(std::integral_constant<int, 1>{}); break;
        case 2: body(std::integral_constant<int, 2>{}); break;
        case 3: body(std::integral_constant<int, 3>{}); break;
        case 4: body(std::integral_constant<int, 4>{}); break;
        default: body(std::integral_constant<int, 5>{}); break;
    }
}

/// The position a reader may use within a file of `frames` frames: not finite
/// reads as 0, below 0 becomes 0, from `frames` on becomes frames - 1 (clamped
/// before any rounding). Any thread; lock-free.
inline float clampFramePosition(float p, float frames) {
    if (!std::isfinite(p) || p < 0.0f) return 0.0f;
    return p >= frames ? frames - 1.0f : p;
}

}  // namespace sarnox
