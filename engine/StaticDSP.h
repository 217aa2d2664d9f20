// The global DSP settings (sample rate, block size, FFT size and overlap), their derived constants and the clock.
#pragma once

namespace sarnox {

/// The four audio settings of the whole program, the constants derived from
/// them, two global mode flags and the high-resolution clock.
///
/// Everything here is a plain global, set once by init() at start-up before any
/// module exists and read everywhere afterwards without locks, so that
/// per-sample code reads the values directly. A changed setting takes effect
/// at the next start. Before init() every value is 0.
class StaticDSP {
public:
    // Settings, validated: any other value falls back to the default.
    static inline int sampleRate = 0;   ///< 8000 ... 192000 Hz (default 44100)
    static inline int bufferSize = 0;   ///< samples per block: 32, 64, 128, 256 (default 256)
    static inline int fftSize = 0;      ///< 256, 512, 1024, 2048, 4096 (default 512)
    static inline int fftOverlap = 0;   ///< 1, 2, 4, 8 (default 2)

    // Derived values.
    static inline float sampleRateF = 0.0f;        ///< sample rate as a float
    static inline float inverseSampleRate = 0.0f;  ///< 1 / sample rate
    static inline float nyquist = 0.0f;            ///< sample rate * 0.5
    static inline float inverseBufferSize = 0.0f;  ///< 1 / block size
    static inline int halfFftSize = 0;             ///< FFT size / 2
    static inline int doubleFftSize = 0;           ///< FFT size * 2
    static inline int framesPerBlock = 0;          ///< max(1, block size * overlap / FFT size): 1 to 8

    // Pi, computed as 4 * atan(1) in extended precision and rounded to each width.
    static inline double pi = 0.0;
    static inline double twoPi = 0.0;
    static inline double halfPi = 0.0;
    static inline float piF = 0.0f;
    static inline float twoPiF = 0.0f;
    static inline float halfPiF = 0.0f;
    static inline float quarterPiF = 0.0f;

    /// The "/DSP/WhatIsIt" value that turns the hidden mode on.
    static constexpr int hiddenModeCode = 739;
    /// Lifts parameter limits in a few modules ("/DSP/WhatIsIt" equals hiddenModeCode).
    static inline bool hiddenMode = false;
    /// Turns on the plug-in host-callback trace ("/VST/Debug" equals 1).
    static inline bool vstTrace = false;

    /// The processor's clock rate in MHz as the system reports it, for the log
    /// only; 0 when unknown. Nothing divides by it.
    static inline double cpuMHz = 0.0;
    /// Seconds per tick of the clock that serves now() (the steady clock).
    static inline double secondsPerTick = 0.0;

    /// Validates and stores the settings, computes the derived values, logs
    /// them, builds the shared tables (wavetables, FFT windows, MIDI note and
    /// controller tables, panic events), runs the rounding self-test and
    /// defines the formula functions. Runs once, at start-up before any
    /// processing thread exists; a later call does nothing.
    /// GUI thread; takes the engine lock.
    static void init(int sampleRateHz, int bufferSizeSamples, int whatIsIt, int fftSizeBins, int fftOverlapFactor,
                     int vstDebug);

    /// TEST ONLY: sets other settings after init() (running init() first when
    /// it has not run) and rebuilds what depends on them (derived values, FFT
    /// windows, wavetable step constants); the mode flags stay. The program
    /// never calls it: settings change only at the next start. A running
    /// processing thread must not read the settings outside its blocks while
    /// this runs. GUI thread; takes the engine lock.
    static void reinitializeForTests(int sampleRateHz, int bufferSizeSamples, int fftSizeBins, int fftOverlapFactor);

    /// True once init() has run. Any thread; lock-free.
    static bool isInitialised();

    /// Seconds on the steady (monotonic) clock, from an arbitrary origin.
    /// Any thread; lock-free.
    static double now();

    /// Releases the band-limited wavetable sets (the other tables live until
    /// the process ends). Called once at exit, after the device manager stops;
    /// a later buildBandLimitedTables() builds them again.
    /// GUI thread; takes the engine lock.
    static void freeTables();

    /// The sample rate itself when it is one of the allowed values, else the default.
    /// Any thread; lock-free.
    static int validSampleRate(int value);
    /// The block size itself when it is one of the allowed values, else the default.
    /// Any thread; lock-free.
    static int validBufferSize(int value);
    /// The FFT size itself when it is one of the allowed values, else the default.
    /// Any thread; lock-free.
    static int validFftSize(int value);
    /// The FFT overlap itself when it is one of the allowed values, else the default.
    /// Any thread; lock-free.
    static int validFftOverlap(int value);

private:
    static void applySettings(int sampleRateHz, int bufferSizeSamples, int fftSizeBins, int fftOverlapFactor);
};

}  // namespace sarnox
