// Small conversions for modules, parameters and editors: decibel text, 14-bit MIDI values, cents, beats, fast rounding.
#include "engine/DspConversions.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include "engine/StaticDSP.h"

namespace sarnox {

namespace {
// 1200 / log10(2), set when the program loads.
const double centsPerDecade = 1200.0 / std::log10(2.0);
}  // namespace

// Writes the gain as decibel text, cut to fit `capacity` including the terminator; a zero capacity
// writes nothing. For example, gain 2 gives "+6.021 dB", gain 1 gives "0.000 dB", and zero,
// negative or NaN gain gives "-oo dB".
void gainToText(float gain, char* text, std::size_t capacity) {
    if (capacity == 0) return;
    char buffer[64];
    char* end = buffer;
    if (!(gain > 0.0f)) {
        const char* infinite = "-oo dB";
        std::size_t length = std::strlen(infinite);
        std::memcpy(buffer, infinite, length);
        end = buffer + length;
    } else {
        double decibels = 20.0 * std::log10(static_cast<double>(gain));
        if (gain > 1.0001f) *end++ = '+';
        // The end limit keeps 4 bytes free so the 3-byte " dB" suffix always fits after the
        // number.
        auto result = std::to_chars(end, buffer + sizeof buffer - 4, decibels, std::chars_format::fixed, 3);
        end = result.ptr;
        std::memcpy(end, " dB", 3);
        end += 3;
    }
    std::size_t length = static_cast<std::size_t>(end - buffer);
    if (length >= capacity) length = capacity - 1;
    std::memcpy(text, buffer, length);
    text[length] = '\0';
}

// Goes through the 64-byte buffer, so the text is never cut short here.
std::string gainToText(float gain) {
    char text[64];
    gainToText(gain, text, sizeof text);
    return text;
}

// Computes 2^(cents/1200): 1200 cents gives 2.0 and -1200 gives 0.5.
float centsToRatio(float cents) {
    return static_cast<float>(std::exp2(static_cast<double>(cents) * static_cast<double>(1.0f / 1200.0f)));
}

// Computes log10(ratio) times 1200/log10(2), the inverse of centsToRatio: ratio 2 gives 1200.
float ratioToCents(float ratio) { return static_cast<float>(std::log10(static_cast<double>(ratio)) * centsPerDecade); }

// Gives log base b of a (a=8, b=2 gives 3). If either log sets errno, that log's value is returned
// with errno still set; b=1 gives 0 with EDOM.
double logRatio(double a, double b) {
    errno = 0;
    double logA = std::log(a);
    if (errno != 0) return logA;
    double logB = std::log(b);
    if (errno != 0) return logB;
    if (logB == 0.0) {
        errno = EDOM;
        return 0.0;
    }
    return logA / logB;
}

// Example: 120 bpm, current 1, target 3, cycle 4 gives 6, reduced to 2 beats, one second of
// samples. Current 2, target 6 is a whole cycle, 4 beats. Equal beats, non-finite input or bpm ≤ 0
// give 0; cycleBeats ≤ 0 uses 4.
int samplesUntilBeat(double bpm, double currentBeat, double targetBeat, double cycleBeats) {
    if (!std::isfinite(bpm) || !std::isfinite(currentBeat) || !std::isfinite(targetBeat) || !std::isfinite(cycleBeats))
        return 0;
    if (!(bpm > 0.0)) return 0;
    const double cycle = cycleBeats <= 0.0 ? 4.0 : cycleBeats;
    double distance = 0.0;
    if (targetBeat != currentBeat) {
        // Bring the distance into (0, cycle]: a distance of exactly one cycle stays one cycle.
        distance = targetBeat + cycle - currentBeat;
        if (distance < 0.0) {
            distance = std::fmod(distance, cycle);
            if (distance < 0.0) distance += cycle;
        }
        if (distance > cycle) {
            distance = std::fmod(distance, cycle);
            if (distance == 0.0) distance = cycle;
        }
    }
    // Converts beats to seconds at bpm/60 beats per second, then to samples; the result is
    // truncated and clamped to INT_MAX.
    const double samples = distance / (bpm / 60.0) * static_cast<double>(StaticDSP::sampleRateF);
    if (!std::isfinite(samples) || samples <= 0.0) return 0;
    if (samples >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(samples);
}

bool mathSelfTest() {
    struct Case {
        float value;
        int floor, ceil, round;
    };
    // Halves round up: -0.5 gives 0, 65536.5 gives 65537 and -65536.5 gives -65536.
    static const Case cases[] = {
        {3.14159f, 3, 4, 3},          {4.5623f, 4, 5, 5},        {-3.14159f, -4, -3, -3},
        {-4.5623f, -5, -4, -5},       {65536.5f, 65536, 65537, 65537}, {-65536.5f, -65537, -65536, -65536},
        {-0.4f, -1, 0, 0},            {-0.5f, -1, 0, 0},         {-0.6f, -1, 0, -1},
    };
    bool passed = true;
    for (const Case& c : cases) {
        // After the first failure, `&&` skips all the later calls.
        passed = passed && fastFloor(c.value) == c.floor;
        passed = passed && fastCeil(c.value) == c.ceil;
        passed = passed && fastRound(c.value) == c.round;
    }
    return passed;
}

}  // namespace sarnox
