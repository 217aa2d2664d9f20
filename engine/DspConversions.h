// Small conversions for modules, parameters and editors: decibel text, 14-bit MIDI values, cents, beats, fast rounding.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sarnox {

/// Writes a gain as decibel text into text (always 0-terminated within
/// capacity): "-oo dB" for 0 or below, "+6.021 dB" above 1.0001, "-6.021 dB"
/// or "0.000 dB" otherwise. C locale. Any thread; lock-free.
void gainToText(float gain, char* text, std::size_t capacity);

/// The same as a string. GUI thread; may allocate.
std::string gainToText(float gain);

/// high * 128 | low; the bytes are not masked to 7 bits. Any thread; lock-free.
inline std::uint16_t packMidi14(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>((high << 7) | low);
}

/// Splits a 14-bit value: high = value >> 7, low = value - 128 * high. Any thread; lock-free.
inline void unpackMidi14(std::uint16_t value, std::uint8_t& low, std::uint8_t& high) {
    int highPart = value >> 7;
    high = static_cast<std::uint8_t>(highPart);
    low = static_cast<std::uint8_t>(value - 128 * highPart);
}

/// 2^(cents / 1200). Any thread; lock-free.
float centsToRatio(float cents);

/// log10(ratio) * 1200 / log10(2). Any thread; lock-free.
float ratioToCents(float ratio);

/// ln a / ln b. When ln a or ln b raises a math error, that logarithm is
/// returned (with errno set); when ln b is 0 the result is 0 and errno is EDOM.
/// Any thread; lock-free.
double logRatio(double a, double b);

/// Samples from the current beat position to the next target beat position
/// within a cycle of beats (cycle 0 or below counts as 4) at a tempo in beats
/// per minute and StaticDSP::sampleRateF. The distance lies in (0, cycle]
/// unless target equals current (then 0); a tempo of 0 or below, a non-finite
/// input or result gives 0, a huge one the largest int.
/// Any thread; lock-free.
int samplesUntilBeat(double bpm, double currentBeat, double targetBeat, double cycleBeats);

/// The nearest integer in the round-to-nearest mode (ties to even); INT_MIN
/// outside the int range and for NaN, as the processor's conversion gives,
/// never undefined behaviour. Any thread; lock-free.
inline int roundToEvenInt(double x) {
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(x));
#else
    if (!(x > -2147483648.5 && x < 2147483647.5)) return INT32_MIN;
    return static_cast<int>(std::nearbyint(x));
#endif
}

/// The fast conversions processing code uses: floor(x) is the nearest integer
/// of x - 0.4999999 (the single-precision constant, subtracted in double
/// precision, round-to-nearest mode), ceil(x) is floor(x) + 1 and round(x) is
/// floor(x + 0.5). Any thread; lock-free.
inline int fastFloorD(double x) { return roundToEvenInt(x - static_cast<double>(0.4999999f)); }
inline int fastFloor(float x) { return fastFloorD(static_cast<double>(x)); }
inline int fastCeil(float x) { return fastFloor(x) + 1; }
inline int fastRound(float x) { return fastFloorD(static_cast<double>(x) + 0.5); }

/// Checks the fast conversions against nine values; true when all 27 results
/// match. Any thread; lock-free.
bool mathSelfTest();

}  // namespace sarnox
