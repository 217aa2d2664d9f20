// Band-limited wavetable sets for the oscillator: harmonic recipes, table sets and readers.
#pragma once

#include <memory>
#include <vector>

namespace sarnox {

/// How a band-limited wave is summed from harmonics: harmonic a (1, 1 + step,
/// 1 + 2 step, ... up to harmonicCount) has the amplitude
/// numerator(a) / denominator(a), both polynomials in a with coefficients of
/// 1, a, a^2, a^3, and the phase frac(phaseStart + (a - 1) * phaseStep) in cycles.
struct HarmonicRecipe {
    int harmonicCount;
    int harmonicStep;
    double phaseStart;
    double phaseStep;
    double numerator[4];
    double denominator[4];
    int kind;          ///< 1 triangle, 2 sawtooth, 3 square
    const char* name;  ///< "triangle", "sawtooth", "square"

    /// The amplitude of harmonic a. Any thread; lock-free.
    double amplitude(int a) const;
};

/// The recipes of the three band-limited kinds.
extern const HarmonicRecipe squareRecipe;
extern const HarmonicRecipe sawtoothRecipe;
extern const HarmonicRecipe triangleRecipe;

/// tableCount tables of tableLength doubles; table t holds harmonics 1 to t + 1.
struct BandLimitedTableSet {
    static constexpr int tableCount = 200;
    static constexpr int tableLength = 4096;

    const HarmonicRecipe* recipe = nullptr;
    /// tableCount rows of tableLength, in one block; a table that adds no
    /// harmonic (an even one of the square or the triangle) is the very row
    /// of the table before it. Read only.
    std::vector<double*> tables;

    /// Entry j of table t. Any thread; lock-free.
    double at(int t, int j) const { return tables[t][j]; }
};

/// A reader of one set: the set followed by the reader's state, which starts
/// zeroed; the oscillator keeps its position here.
struct WavetableReader {
    const BandLimitedTableSet* set = nullptr;
    double phase = 0.0;
    double increment = 0.0;
    int tableIndex = 0;
};

/// Builds the three sets (about 13 MB, in one block of memory faulted in a
/// few large pages at a time) the first time it is called and does nothing
/// afterwards (until freeBandLimitedTables). An oscillator calls it (through
/// newWavetableReader) the first time it may play a band-limited wave, so a
/// program that plays none never builds them. Blocks go on meanwhile: a set
/// is published to them only once it is complete. GUI thread; takes no engine
/// lock (a lock of its own keeps builders apart).
void buildBandLimitedTables();

/// Frees the three sets (StaticDSP::freeTables calls it at exit).
/// GUI thread; takes the engine lock.
void freeBandLimitedTables();

/// The set of kind 1 (triangle), 2 (sawtooth) or 3 (square), null for any
/// other kind or while the sets are not built. Any thread; lock-free.
const BandLimitedTableSet* bandLimitedTableSet(int kind);

/// A new reader of the set of kind 1, 2 or 3 (building the sets when needed);
/// null for any other kind. GUI thread; takes no engine lock.
std::unique_ptr<WavetableReader> newWavetableReader(int kind);

}  // namespace sarnox
