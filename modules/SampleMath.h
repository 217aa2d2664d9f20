// Small per-sample helpers of the signal modules: flushing, the fixed-point integer part, the fast floor.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/DspConversions.h"

namespace sarnox {

/// Inline helpers shared by the kernels of the signal modules. Every function is
/// safe for any input (NaN, infinities, huge values): none of them has undefined
/// behaviour, and callers that index a table clamp or wrap the result themselves.
struct SampleMath {
    /// A float whose exponent bits are all zero (zero or a denormal) becomes +0;
    /// every other value, infinities and NaN included, passes unchanged.
    static inline float flush(float value) { return std::fabs(value) < FLT_MIN ? 0.0f : value; }

    /// The integer part of a value taken through 16.16 fixed point: the value is
    /// rounded to the nearest multiple of 1/65536 by adding 3 * 2^35 in double
    /// precision, and the signed 16-bit integer above the 16 fraction bits is
    /// read. For |value| < 32768 this is the floor of the rounded value (so
    /// 511.999999 gives 512); larger values wrap and NaN gives some value in
    /// -32768 .. 32767, never undefined behaviour.
    static inline int fixedPointIntegerPart(double value) {
        const double shifted = value + 103079215104.0;
        std::uint64_t bits;
        std::memcpy(&bits, &shifted, sizeof bits);
        const std::uint32_t fixed = static_cast<std::uint32_t>(bits);
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(fixed >> 16));
    }

    /// The fast floor of the DSP conversions (the nearest integer, ties to
    /// even, of value - 0.4999999); INT_MIN outside the int range and for NaN,
    /// so callers range-check before indexing.
    static inline int fastFloor(double value) { return fastFloorD(value); }

    /// The nearest integer, ties to even; INT_MIN outside the int range and for NaN.
    static inline int roundToEven(double value) { return roundToEvenInt(value); }

    /// True for a value that is neither infinite nor NaN.
    static inline bool isFinite(float value) { return std::isfinite(value); }
};

}  // namespace sarnox
