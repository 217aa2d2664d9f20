// The oscillator module: sine, triangle, saw, square, noise and ramp, optionally band-limited.
#pragma once

#include <atomic>
#include <memory>

#include "engine/BandLimitedTables.h"
#include "engine/Gizmol.h"
#include "modules/TableOscillatorKernel.h"

namespace sarnox {

/// "com.sarnox.Oscillator": one sample output from four sample inputs, the
/// frequency in Hz, the amplitude, a phase reset (a sample of exactly 1.0) and
/// a phase offset in cycles, all read on every sample.
///
/// Sine and Ramp, and the other shapes with "Band Limited" off, read the
/// 512-entry tables; Triangular, Saw and Square with "Band Limited" on read the
/// band-limited sets; Noise draws from the program-wide generator. An
/// unlinked amplitude input is 0, so a lone oscillator is silent.
class ToneGenerator : public Gizmol {
public:
    enum WaveType { Sine = 0, Triangular = 1, Saw = 2, Square = 3, Noise = 4, Ramp = 5 };
    static constexpr int waveTypeCount = 6;
    enum ParameterId { WaveTypeParameter = 0, BandLimitedParameter = 1 };

    /// Type id, name prefix and name "Oscillator", 4 sample inputs, 1 output,
    /// the parameters "Wave Type" and "Band Limited". GUI thread; takes the engine lock.
    ToneGenerator();
    ~ToneGenerator() override;

    /// Allocates and names the channels and applies the parameters.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Applies "Wave Type" (enabling "Band Limited" only for Triangular, Saw and
    /// Square) and "Band Limited". The values take effect at the next block.
    /// Outside a block, a Triangular, Saw or Square type first makes the
    /// band-limited readers (building the program's band-limited sets the
    /// first time; that takes the engine lock and allocates); in a block it
    /// only stores the values. Processing thread only; does not allocate (the
    /// GUI thread calls it too).
    void parameterChanged(int id) override;

    /// A link reaching "Wave Type" makes the band-limited readers now, since
    /// the type may then change in a block. GUI thread; caller holds the engine lock.
    void parameterFollowsLink(int id) override;

    /// Zeroes the outputs and every phase. GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// One block of the wave. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Its block depends on its inputs and parameters alone, but Noise draws
    /// from the program-wide generator. Any thread; lock-free.
    bool runsInAnyOrder() const override { return true; }
    bool drawsFromSharedState() const override { return true; }

    /// Oscillators run side by side: those whose block takes the steady table
    /// path with a steady amplitude go four at a time through one SIMD kernel,
    /// each with the very samples its own block would give.
    const void* sideBySideKind() const override;
    /// Processing thread only; does not allocate.
    void processSideBySide(Gizmol* const* modules, int count, bool* handled) override;

    /// The wave type in force from the next block. Any thread; lock-free.
    int getWaveType() const { return waveType_.load(std::memory_order_relaxed); }
    /// Whether the band-limited path is chosen. Any thread; lock-free.
    bool isBandLimited() const { return bandLimited_.load(std::memory_order_relaxed); }
    /// The table phase in entries (0 .. 512). Processing thread only; does not allocate.
    float getTablePhase() const { return tableKernel_.phase; }

private:
    // Whether the wave type reads the band-limited sets (when "Band Limited" is on).
    static bool takesBandLimitedTables(int waveType);
    // Makes the three readers (and the program's sets) unless made. GUI thread; takes the engine lock.
    void prepareReaders();
    // The reader for a band-limited wave type, or null.
    WavetableReader* readerFor(int waveType) const;
    // Fills lane when this block takes the steady table path with a steady amplitude.
    bool steadyLane(TableOscillatorKernel::SteadyLane& lane);

    std::atomic<int> waveType_{Sine};
    std::atomic<bool> bandLimited_{true};
    TableOscillatorKernel tableKernel_;
    std::unique_ptr<WavetableReader> squareReader_;
    std::unique_ptr<WavetableReader> sawReader_;
    std::unique_ptr<WavetableReader> triangleReader_;
};

}  // namespace sarnox
