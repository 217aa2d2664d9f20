// The shared read-only DSP tables: FFT windows, wavetables, MIDI note and controller tables, panic events.
#pragma once

#include <array>
#include <string>

#include "engine/MidiEvent.h"

namespace sarnox {

/// Rows of fftWindows, in the order of the spectral modules' "Window Type" choice.
enum WindowKind { WindowRectangular = 0, WindowBartlett = 1, WindowHamming = 2, WindowHanning = 3, WindowBlackman = 4 };
constexpr int windowKindCount = 5;
constexpr int maxFftWindowLength = 4096;

/// Rows of basicWavetables and smallWavetables.
enum WaveKind { WaveSine = 0, WaveTriangle = 1, WaveSaw = 2, WaveSquare = 3, WaveNoise = 4, WaveRamp = 5 };
constexpr int waveKindCount = 6;
constexpr int basicWavetableLength = 65536;  ///< indexed by a 16-bit phase (phase & 0xFFFF)
constexpr int smallWavetableLength = 512;

/// A colour of three floats from 0 to 1.
struct RgbColour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// The tables below are built by StaticDSP::init (the basic wavetables when
// first asked for) and never written afterwards; any thread reads them without locks.

/// One row per window kind; the first StaticDSP::fftSize entries are filled,
/// the rest stay 0. Entry j sits at i = j - N (N = FFT size / 2) and peaks at j = N.
extern float fftWindows[windowKindCount][maxFftWindowLength];

/// 440 * 2^((n - 69) / 12) Hz for MIDI note n.
extern float midiNoteFrequencies[128];

/// "C0" for note 0, "A5" for 69, "G10" for 127.
extern std::array<std::string, 128> midiNoteNames;

/// The colour of each note's pitch class, from the wavelength of notes 66 to 77.
extern RgbColour midiNoteColours[128];

/// The name of each MIDI controller number.
extern std::array<std::string, 128> midiControllerNames;

/// For each channel in order: "All notes off" (controller 123) at offset 0,
/// then "All Sound Off" (controller 120) at offset 1.
extern std::array<MidiEvent, 32> midiPanicEvents;

/// Six wave kinds at 65536 points, for 16-bit phase accumulators without
/// interpolation. Filled by ensureBasicWavetables: a module that reads them
/// calls it when it is made.
extern float basicWavetables[waveKindCount][basicWavetableLength];

/// Six wave kinds at 512 points as (value, increment) pairs, so that linear
/// interpolation costs one multiply and one add; the last increment wraps to
/// entry 0, the noise rows have increment 0.
extern float smallWavetables[waveKindCount][smallWavetableLength][2];

/// Table steps per Hz: 512 / sample rate and 65536 / sample rate.
extern float smallWavetableStepsPerHz;
extern float basicWavetableStepsPerHz;
/// 2 / 32767: scales a value of the program's generator to -1 .. 1 (r * noiseScale - 1).
constexpr float noiseScale = 2.0f / 32767.0f;

// Building steps, in the order StaticDSP::init runs them (exposed for tests).

/// Builds the small wavetables and the step constants, and takes the basic
/// noise row's values from the program-wide generator: first the 512 small
/// values, then the 65536 basic ones, so that what the generator gives next
/// does not depend on when the basic tables are filled. The basic tables are
/// left for ensureBasicWavetables. GUI thread; takes the engine lock.
void prepareWavetables();
/// Fills the basic wavetables the first time it is called after
/// prepareWavetables; the noise row gets the values prepareWavetables took.
/// GUI thread; takes the engine lock the first time.
void ensureBasicWavetables();
/// prepareWavetables and ensureBasicWavetables at once. GUI thread; takes the engine lock.
void buildWavetables();
/// Builds the FFT windows for StaticDSP::fftSize. GUI thread; takes the engine lock.
void buildFftWindows();
/// Builds the note names, frequencies, colours, controller names and panic events.
/// GUI thread; takes the engine lock.
void buildMidiTables();

/// The wavelength in nanometres of a frequency raised by 40 octaves
/// (440 Hz gives about 619 nm). Any thread; lock-free.
double frequencyToWavelength(double hertz);

/// The colour of a wavelength in nanometres (380 to 780 visible; whole-number
/// ranges, so a value between two ranges gives black for that part).
/// Any thread; lock-free.
RgbColour wavelengthToRgb(double nanometres);

}  // namespace sarnox
