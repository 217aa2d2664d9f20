// The global DSP settings (sample rate, block size, FFT size and overlap), their derived constants and the clock.
#include "engine/StaticDSP.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>

#include <wx/utils.h>

#include "engine/BandLimitedTables.h"
#include "engine/DspConversions.h"
#include "engine/DspTables.h"
#include "engine/EngineLock.h"
#include "platform/FormulaLibrary.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/SystemInfo.h"

namespace sarnox {

namespace {

// Raised only at the very end of init, so a second init returns at once, and reinitializeForTests
// uses it to choose between a full init and a settings-only refresh.
std::atomic<bool> initialised{false};

template <std::size_t N>
int validOrDefault(int value, const int (&allowed)[N], int fallback) {
    // Returns the value when it is one of the allowed ones, else the fallback;
    // validBufferSize(100), for instance, yields 256.
    return std::find(std::begin(allowed), std::end(allowed), value) != std::end(allowed) ? value : fallback;
}

}  // namespace

int StaticDSP::validSampleRate(int value) {
    static const int allowed[] = {8000,  9600,  11025, 12000, 16000, 19200, 22050, 24000,
                                  32000, 38400, 44100, 48000, 88200, 96000, 192000};
    return validOrDefault(value, allowed, 44100);
}

int StaticDSP::validBufferSize(int value) {
    static const int allowed[] = {32, 64, 128, 256};
    return validOrDefault(value, allowed, 256);
}

int StaticDSP::validFftSize(int value) {
    static const int allowed[] = {256, 512, 1024, 2048, 4096};
    return validOrDefault(value, allowed, 512);
}

int StaticDSP::validFftOverlap(int value) {
    static const int allowed[] = {1, 2, 4, 8};
    return validOrDefault(value, allowed, 2);
}

// The derived constants below are recomputed from the checked values every time, so they always
// match the four settings.
void StaticDSP::applySettings(int sampleRateHz, int bufferSizeSamples, int fftSizeBins, int fftOverlapFactor) {
    sampleRate = validSampleRate(sampleRateHz);
    bufferSize = validBufferSize(bufferSizeSamples);
    fftSize = validFftSize(fftSizeBins);
    fftOverlap = validFftOverlap(fftOverlapFactor);

    sampleRateF = static_cast<float>(sampleRate);
    inverseSampleRate = static_cast<float>(1.0 / sampleRate);
    nyquist = static_cast<float>(sampleRate * 0.5);
    inverseBufferSize = static_cast<float>(1.0 / bufferSize);
    halfFftSize = fftSize / 2;
    doubleFftSize = fftSize * 2;
    // Integer division, clamped to at least one frame: 256 samples with overlap 2 and FFT size 512
    // gives 1, while 32 samples with overlap 1 and FFT size 4096 gives 0 and so becomes 1.
    framesPerBlock = std::max(1, bufferSize * fftOverlap / fftSize);

    // Pi is computed once in long double, and each double and float constant is rounded from that
    // single extended value.
    const long double piExtended = 4.0L * std::atan(1.0L);
    pi = static_cast<double>(piExtended);
    twoPi = static_cast<double>(2.0L * piExtended);
    halfPi = static_cast<double>(piExtended / 2.0L);
    piF = static_cast<float>(piExtended);
    twoPiF = static_cast<float>(2.0L * piExtended);
    halfPiF = static_cast<float>(piExtended / 2.0L);
    quarterPiF = static_cast<float>(piExtended / 4.0L);
}

void StaticDSP::init(int sampleRateHz, int bufferSizeSamples, int whatIsIt, int fftSizeBins, int fftOverlapFactor,
                     int vstDebug) {
    EngineLockGuard lock;
    // The flag is checked only while the engine lock is held, so two callers cannot both
    // initialise.
    if (initialised.load(std::memory_order_acquire)) return;

    logLine("Initialising StaticDSP databases");
    applySettings(sampleRateHz, bufferSizeSamples, fftSizeBins, fftOverlapFactor);
    hiddenMode = whatIsIt == hiddenModeCode;
    vstTrace = vstDebug == 1;

    logLine("Using SampleRate:" + std::to_string(sampleRate));
    logLine("Using BufferSize:" + std::to_string(bufferSize));
    logLine("Using FFTSize:   " + std::to_string(fftSize));
    logLine("Using FFTOverlap:" + std::to_string(fftOverlap));

    // The clock is the steady clock; the processor's rate is only reported.
    cpuMHz = processorMHz();
    // The steady clock's tick period as a fraction of a second; a nanosecond clock gives 1e-9.
    secondsPerTick = static_cast<double>(std::chrono::steady_clock::period::num) /
                     static_cast<double>(std::chrono::steady_clock::period::den);
    logLine("Detecting CPU speed: " + formatFloat(cpuMHz) + " Mhz");

    logLine(std::string("Detecting MMX: ") + (hasMmx() ? "1" : "0"));
    logLine(std::string("Detecting SSE: ") + (hasSse() ? "1" : "0"));
    logLine(std::string("Detecting SSE2:") + (hasSse2() ? "1" : "0"));
    logLine("win32 custom OS Detection : " + osVersionText());
    // The toolkit's text, without the shell and uname it would run for it (a good part of start-up).
    std::string description = osDescription();
    // The toolkit's own description is asked for only when the cheaper text is empty.
    if (description.empty()) description = wxGetOsDescription().utf8_string();
    logLine("generic wx   OS Detection : " + description);

    // The tables are built after applySettings, so they see the checked settings.
    prepareWavetables();
    buildFftWindows();
    buildMidiTables();

    logLine("Math assesments--------");
    logLine(mathSelfTest() ? "Math assesments passed" : "Math assesments FAILED!!!!");

    FormulaLibrary& formulas = FormulaLibrary::instance();
    for (const char* name : {"prevX", "prevY", "prevZ", "prevR"}) {
        formulas.defineFunction(name, &formulaReturnsZero, 1, 1);
    }

    logLine("Initialising StaticDSP Done!");
    // The release store comes after every table and formula is in place, so isInitialised() is
    // true only once all of them are.
    initialised.store(true, std::memory_order_release);
}

void StaticDSP::reinitializeForTests(int sampleRateHz, int bufferSizeSamples, int fftSizeBins, int fftOverlapFactor) {
    EngineLockGuard lock;
    if (!initialised.load(std::memory_order_acquire)) {
        // With vstDebug 2, vstTrace stays false.
        init(sampleRateHz, bufferSizeSamples, 1, fftSizeBins, fftOverlapFactor, 2);
        return;
    }
    applySettings(sampleRateHz, bufferSizeSamples, fftSizeBins, fftOverlapFactor);
    // Table length divided by the sample rate; it is recomputed here because applySettings may
    // have changed the rate. A length of 1024 at 44100 Hz would give about 0.0232.
    smallWavetableStepsPerHz = static_cast<float>(smallWavetableLength / static_cast<double>(sampleRate));
    basicWavetableStepsPerHz = static_cast<float>(basicWavetableLength / static_cast<double>(sampleRate));
    // Only the FFT windows are rebuilt; the other tables and the formula functions from the first
    // init stay as they are.
    buildFftWindows();
}

bool StaticDSP::isInitialised() { return initialised.load(std::memory_order_acquire); }

double StaticDSP::now() {
    // Seconds since the steady clock's epoch; only differences between two calls are meaningful.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Only the band-limited tables are freed here.
void StaticDSP::freeTables() { freeBandLimitedTables(); }

}  // namespace sarnox
