// The shared read-only DSP tables: FFT windows, wavetables, MIDI note and controller tables, panic events.
#include "engine/DspTables.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"
#include "platform/Random.h"

namespace sarnox {

float fftWindows[windowKindCount][maxFftWindowLength];
float midiNoteFrequencies[128];
std::array<std::string, 128> midiNoteNames;
RgbColour midiNoteColours[128];
std::array<std::string, 128> midiControllerNames;
std::array<MidiEvent, 32> midiPanicEvents;
float basicWavetables[waveKindCount][basicWavetableLength];
float smallWavetables[waveKindCount][smallWavetableLength][2];
float smallWavetableStepsPerHz = 0.0f;
float basicWavetableStepsPerHz = 0.0f;

namespace {

// Computes all six rows into a local array first and then copies them as (value, increment) pairs,
// because each increment needs the next entry, wrapping from entry 511 back to 0. The saw falls
// from 1 by 1/256 per entry (entry 511 is about -0.996), the ramp rises from 0 by 1/512, and the
// square is 1 for the first half and -1 for the second.
void buildSmallWavetables() {
    const int length = smallWavetableLength;
    const double twoPi = static_cast<double>(StaticDSP::twoPiF);
    float values[waveKindCount][smallWavetableLength];
    for (int k = 0; k < length; ++k) {
        values[WaveSine][k] = static_cast<float>(std::sin(k * twoPi / length));
        values[WaveSaw][k] = static_cast<float>(1.0 - k / 256.0);
        values[WaveSquare][k] = k < 256 ? 1.0f : -1.0f;
        values[WaveRamp][k] = static_cast<float>(k / 512.0);
    }
    // Triangle: rising and falling runs by repeated single-precision addition.
    const float step = 1.0f / 128.0f;
    float value = 0.0f;
    // The step 1/128 and all its multiples up to 1 are exact in single precision, so entry 128 is
    // exactly 1. The falling loop rewrites it with the same value and ends at 1/128 at entry 255.
    // The last loop mirrors the first half, negated, into entries 256 to 511.
    for (int k = 0; k <= 128; ++k, value += step) values[WaveTriangle][k] = value;
    value = 1.0f;
    for (int k = 128; k < 256; ++k, value -= step) values[WaveTriangle][k] = value;
    for (int k = 256; k < length; ++k) values[WaveTriangle][k] = -values[WaveTriangle][k - 256];
    // Each noise entry takes one value from the program-wide generator, 512 in all, before
    // prepareWavetables skips past the basic row's share.
    for (int k = 0; k < length; ++k) values[WaveNoise][k] = static_cast<float>(Random::next()) * noiseScale - 1.0f;

    for (int wave = 0; wave < waveKindCount; ++wave) {
        for (int k = 0; k < length; ++k) {
            float next = values[wave][(k + 1) % length];
            smallWavetables[wave][k][0] = values[wave][k];
            // An increment of 0 makes interpolation hold each noise value over its whole step
            // instead of ramping to the next one.
            smallWavetables[wave][k][1] = wave == WaveNoise ? 0.0f : next - values[wave][k];
        }
    }
}

// Asks for the whole pages inside [begin, begin + bytes) to be faulted in with
// one call before they are first written: a page fault per 4 KB costs far more.
// A hint only: without it the pages fault in as they are written.
void faultInForWriting(void* begin, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end rounded down to page boundaries, so only pages lying
    // wholly inside the range are touched. With 4096-byte pages, begin 0x1010 and 0x3000 bytes
    // give 0x2000 to 0x4000, which is two pages. The masks need the page size to be a power of
    // two.
    const auto start = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(page - 1);
    // A range that holds no whole page gives end <= start, and then there is no call. The result
    // of madvise is not checked.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

// The basic tables wait for their first reader: the noise row replays the
// generator from the state prepareWavetables kept.
std::atomic<bool> basicWavetablesFilled{false};  // set under the engine lock
std::uint32_t basicNoiseState = 1;               // under the engine lock

// Takes the noise state by value, so basicNoiseState stays as prepareWavetables left it. The six
// rows of 65536 floats are about 1.5 MB, all faulted in before the loops write them.
void buildBasicWavetables(std::uint32_t noiseState) {
    faultInForWriting(basicWavetables, sizeof(basicWavetables));
    const int length = basicWavetableLength;
    const double twoPi = static_cast<double>(StaticDSP::twoPiF);
    for (int k = 0; k < length; ++k) {
        basicWavetables[WaveSine][k] = static_cast<float>(std::sin(k * twoPi / length));
        // Same shapes as the small tables at 128 times the length: the saw falls by 1/32768 per
        // entry, the square flips at the midpoint and the ramp rises by 1/65536.
        basicWavetables[WaveSaw][k] = static_cast<float>(1.0 - k / 32768.0);
        basicWavetables[WaveSquare][k] = k < 32768 ? 1.0f : -1.0f;
        basicWavetables[WaveNoise][k] = static_cast<float>(Random::step(noiseState)) * noiseScale - 1.0f;
        basicWavetables[WaveRamp][k] = static_cast<float>(k / 65536.0);
    }
    float* triangle = basicWavetables[WaveTriangle];
    const float step = 1.0f / 16384.0f;
    float value = 0.0f;
    // The quarter wave spans 16384 entries at step 1/16384, which is exact in single precision, so
    // the peak at entry 16384 is exactly 1.
    for (int k = 0; k <= 16384; ++k, value += step) triangle[k] = value;
    value = 1.0f;
    for (int k = 16384; k < 32768; ++k, value -= step) triangle[k] = value;
    for (int k = 32768; k < length; ++k) triangle[k] = -triangle[k - 32768];
}

const char* const controllerNamesLow[32] = {
    "Bank Select", "Modulation wheel", "Breath control", "Undefined", "Foot controller", "Portamento time",
    "Data Entry", "Channel Volume", "Balance", "Undefined", "Pan", "Expression Controller", "Effect control 1",
    "Effect control 2", "Undefined", "Undefined", "General Purpose Controller #1", "General Purpose Controller #2",
    "General Purpose Controller #3", "General Purpose Controller #4", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined"};

void buildControllerNames() {
    for (int c = 0; c < 32; ++c) {
        // Controllers 0 to 31 and their partners 32 to 63 get the same names.
        midiControllerNames[c] = controllerNamesLow[c];
        midiControllerNames[c + 32] = controllerNamesLow[c];
    }
    const char* const fixed[] = {"Damper pedal on/off (Sustain)",
                                 "Portamento on/off",
                                 "Sustenuto on/off",
                                 "Soft pedal on/off",
                                 "Legato Footswitch",
                                 "Hold",
                                 "Sound Controller 1 (Sound Variation)",
                                 "Sound Controller 2 (Timbre)",
                                 "Sound Controller 3 (Release Time)",
                                 "Sound Controller 4 (Attack Time)",
                                 "Sound Controller 5 (Brightness)"};
    for (int i = 0; i < 11; ++i) midiControllerNames[64 + i] = fixed[i];
    // Controllers 75 to 79 become Sound Controller 6 to 10, and the next loop names 80 to 83
    // General Purpose Controller #5 to #8.
    for (int c = 75; c <= 79; ++c) midiControllerNames[c] = "Sound Controller " + std::to_string(c - 69);
    for (int c = 80; c <= 83; ++c) midiControllerNames[c] = "General Purpose Controller #" + std::to_string(c - 75);
    midiControllerNames[84] = "Portamento Control";
    for (int c = 85; c <= 90; ++c) midiControllerNames[c] = "Undefined";
    // Controllers 91 to 95 become Effects 1 Depth to Effects 5 Depth.
    for (int c = 91; c <= 95; ++c) midiControllerNames[c] = "Effects " + std::to_string(c - 90) + " Depth";
    midiControllerNames[96] = midiControllerNames[97] = "Data entry";
    midiControllerNames[98] = midiControllerNames[99] = "Non-Registered Parameter Number";
    midiControllerNames[100] = midiControllerNames[101] = "Registered Parameter";
    for (int c = 102; c <= 119; ++c) midiControllerNames[c] = "Undefined";
    midiControllerNames[120] = "All Sound Off";
    midiControllerNames[121] = "Reset All Controllers";
    midiControllerNames[122] = "Local control on/off";
    midiControllerNames[123] = "All notes off";
    midiControllerNames[124] = "Omni mode off (+ all notes off)";
    midiControllerNames[125] = "Omni mode on (+ all notes off)";
    midiControllerNames[126] = "Poly mode on/off (+ all notes off)";
    midiControllerNames[127] = "Poly mode on (incl mono=off +all notes off)";
}

}  // namespace

void prepareWavetables() {
    EngineLockGuard lock;
    // The small noise row draws first, then the basic one.
    buildSmallWavetables();
    basicNoiseState = Random::skip(basicWavetableLength);
    // Clearing the flag makes the next ensureBasicWavetables refill with the new state, even after
    // an earlier fill.
    basicWavetablesFilled.store(false, std::memory_order_release);
    // At a sample rate of 48000, 512 / 48000 gives about 0.01067 steps per Hz, so a 440 Hz tone
    // moves about 4.69 small-table entries per sample. The basic constant is 128 times as large.
    smallWavetableStepsPerHz = static_cast<float>(smallWavetableLength / static_cast<double>(StaticDSP::sampleRate));
    basicWavetableStepsPerHz = static_cast<float>(basicWavetableLength / static_cast<double>(StaticDSP::sampleRate));
}

void ensureBasicWavetables() {
    // This fast path skips the lock. The acquire load pairs with the release store below, so a
    // thread that sees true also sees the filled tables.
    if (basicWavetablesFilled.load(std::memory_order_acquire)) return;
    EngineLockGuard lock;
    // Checks again under the lock, because another thread may have filled the tables while this
    // one waited. The lock already orders this read, so a relaxed load is enough.
    if (basicWavetablesFilled.load(std::memory_order_relaxed)) return;
    buildBasicWavetables(basicNoiseState);
    basicWavetablesFilled.store(true, std::memory_order_release);
}

void buildWavetables() {
    prepareWavetables();
    ensureBasicWavetables();
}

void buildFftWindows() {
    EngineLockGuard lock;
    const int size = StaticDSP::fftSize;
    const int half = size / 2;
    // Theta is pi over half a window, so cos(i * theta) runs from -1 at j = 0 to 1 at j = half.
    // Phi uses half + 1, so the Hanning ends stay above 0: with size 8, j = 0 gives (cos(-4pi/5) +
    // 1) / 2, about 0.095.
    const float theta = StaticDSP::piF / static_cast<float>(half);
    const float phi = StaticDSP::piF / static_cast<float>(half + 1);
    for (int row = 0; row < windowKindCount; ++row) {
        // Clears every row past fftSize, so entries left from a larger earlier size read 0.
        // fftSize must not exceed maxFftWindowLength, because neither loop checks j against it.
        for (int j = size; j < maxFftWindowLength; ++j) fftWindows[row][j] = 0.0f;
    }
    for (int j = 0; j < size; ++j) {
        const int i = j - half;
        fftWindows[WindowRectangular][j] = 1.0f;
        // Bartlett gives 0 at j = 0 and 1 at j = half; with size 8, j = 2 (i = -2) gives 0.5.
        fftWindows[WindowBartlett][j] = static_cast<float>(1.0 - std::abs(i) / static_cast<double>(half));
        fftWindows[WindowHamming][j] = static_cast<float>(0.54f + 0.46f * std::cos(i * static_cast<double>(theta)));
        fftWindows[WindowHanning][j] = static_cast<float>((std::cos(i * static_cast<double>(phi)) + 1.0) * 0.5);
        // Hamming goes from 0.08 at j = 0 (cos of -pi) up to 1 at j = half. Blackman goes from
        // about 0 (0.42 - 0.5 + 0.08) up to 1.
        fftWindows[WindowBlackman][j] = static_cast<float>(0.42f + 0.5 * std::cos(i * static_cast<double>(theta)) +
                                                           0.08f * std::cos(2.0 * i * static_cast<double>(theta)));
    }
}

void buildMidiTables() {
    EngineLockGuard lock;
    static const char* const letters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The octave is n / 12 with no offset, so note 0 is C0 and note 127 is G10.
    for (int n = 0; n < 128; ++n) midiNoteNames[n] = std::string(letters[n % 12]) + std::to_string(n / 12);

    const double r = 1.0594630943592953;
    // Starting three semitones above 6.875 and multiplying by r = 2^(1/12) once per note gives
    // note n the frequency 6.875 * r^(n + 3). Note 69 gets 6.875 * 2^6 = 440 Hz, and note 0 gets
    // about 8.18 Hz.
    double frequency = 6.875 * r * r * r;
    for (int n = 0; n < 128; ++n) {
        midiNoteFrequencies[n] = static_cast<float>(frequency);
        frequency *= r;
    }

    for (int n = 0; n < 128; ++n) {
        // Maps each note to the note with the same pitch class in 66 to 77, keeping the remainder
        // non-negative below 66. Note 0 gives (-6 + 12) % 12 = 6, which is note 72; note 69 gives
        // 3, which is itself.
        int pitchClass = ((n - 66) % 12 + 12) % 12;
        double hertz = midiNoteFrequencies[66 + pitchClass];
        midiNoteColours[n] = wavelengthToRgb(frequencyToWavelength(hertz));
    }

    buildControllerNames();

    for (int k = 0; k < 16; ++k) {
        MidiEvent allNotesOff;
        // Status 0xB0 + k is a control change on channel k, for k from 0 to 15; data2 is not set
        // here.
        allNotesOff.status = static_cast<std::uint8_t>(0xB0 + k);
        allNotesOff.data1 = 123;
        MidiEvent allSoundOff;
        allSoundOff.status = static_cast<std::uint8_t>(0xB0 + k);
        allSoundOff.data1 = 120;
        // All Sound Off sits one sample and one position after All notes off, so the pair keeps
        // that order.
        allSoundOff.sampleOffset = 1;
        allSoundOff.position = 1;
        midiPanicEvents[2 * k] = allNotesOff;
        midiPanicEvents[2 * k + 1] = allSoundOff;
    }
}

// 2.99792458e17 is the speed of light in nanometres per second, and 2^40 raises the frequency by
// 40 octaves. A frequency of 0 divides to infinity, which lies outside every range and gives
// black.
double frequencyToWavelength(double hertz) { return 2.99792458e17 / (std::ldexp(1.0, 40) * hertz); }

RgbColour wavelengthToRgb(double nanometres) {
    const double w = nanometres;
    double r = 0.0, g = 0.0, b = 0.0;
    // Each range ramps one channel linearly. At 500 nm the 490 to 509 range gives g = 1 and b =
    // (500 - 510) * -0.05 = 0.5.
    if (w >= 380 && w <= 439) {
        r = (w - 440) * (-1.0 / 60.0);
        b = 1.0;
    } else if (w >= 440 && w <= 489) {
        g = (w - 440) * 0.02;
        b = 1.0;
    } else if (w >= 490 && w <= 509) {
        g = 1.0;
        b = (w - 510) * -0.05;
    } else if (w >= 510 && w <= 579) {
        r = (w - 510) * 0.014285714285714285;
        g = 1.0;
    } else if (w >= 580 && w <= 644) {
        r = 1.0;
        g = (w - 645) * -0.015384615384615385;
    } else if (w >= 645 && w <= 780) {
        r = 1.0;
    }

    double intensity = 0.0;
    // Intensity is 0.3 at 380 nm and rises toward 1 at 420 nm. It falls from 1 at 650 nm to 0.3 at
    // 780 nm, and it is 0 outside 380 to 780 nm.
    if (w >= 380 && w <= 419) {
        intensity = 0.3 + (w - 380) * 0.017499999999999998;
    } else if (w >= 420 && w <= 650) {
        intensity = 1.0;
    } else if (w >= 651 && w <= 780) {
        intensity = 0.3 + (780 - w) * 0.005384615384615384;
    }

    auto shape = [intensity](double channel) {
        // Scales each non-zero channel by the intensity and raises the result to the power 0.8.
        // The 500 nm blue of 0.5 at intensity 1 becomes about 0.574.
        return channel != 0.0 ? static_cast<float>(std::pow(channel * intensity, 0.8)) : 0.0f;
    };
    return RgbColour{shape(r), shape(g), shape(b)};
}

}  // namespace sarnox
