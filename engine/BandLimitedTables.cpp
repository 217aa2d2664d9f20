// Band-limited wavetable sets for the oscillator: harmonic recipes, table sets and readers.
#include "engine/BandLimitedTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>

#include <sys/mman.h>

#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"

namespace sarnox {

const HarmonicRecipe squareRecipe = {301, 2, 0.0, 0.0, {1, 0, 0, 0}, {0, 1, 0, 0}, 3, "square"};
const HarmonicRecipe sawtoothRecipe = {301, 1, 0.0, 0.0, {1, 0, 0, 0}, {0, 2, 0, 0}, 2, "sawtooth"};
const HarmonicRecipe triangleRecipe = {301, 2, 0.25, 0.0, {1, 0, 0, 0}, {0, 0, 1, 0}, 1, "triangle"};

double HarmonicRecipe::amplitude(int a) const {
    const double x = a;
    const double top = numerator[0] + x * (numerator[1] + x * (numerator[2] + x * numerator[3]));
    const double bottom = denominator[0] + x * (denominator[1] + x * (denominator[2] + x * denominator[3]));
    return top / bottom;
}

namespace {

// Indexed by kind - 1; null until built. Published with release so that a
// reader on another thread sees complete tables.
std::atomic<BandLimitedTableSet*> sets[3] = {};

constexpr std::size_t rowsPerSet = static_cast<std::size_t>(BandLimitedTableSet::tableCount);
constexpr std::size_t rowLength = static_cast<std::size_t>(BandLimitedTableSet::tableLength);
constexpr std::size_t setBytes = rowsPerSet * rowLength * sizeof(double);
constexpr std::size_t largePage = std::size_t{2} << 20;
// The three sets, rounded up to whole large pages.
constexpr std::size_t blockBytes = (3 * setBytes + largePage - 1) / largePage * largePage;

// The block holding the rows of the three sets; null while they are not built.
void* tableBlock = nullptr;

// A block of blockBytes on a large-page boundary, asked to be backed by large
// pages and faulted in at once: twenty million bytes touched 4 KB at a time
// cost thousands of page faults. Null when the memory is not there.
void* mapTableBlock() {
    void* raw = mmap(nullptr, blockBytes + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (address + largePage - 1) & ~(static_cast<std::uintptr_t>(largePage) - 1);
    if (aligned > address) munmap(raw, aligned - address);
    const std::size_t tail = address + largePage - aligned;
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + blockBytes), tail);
    void* block = reinterpret_cast<void*>(aligned);
    // Both are hints: without large pages or the populate request the rows
    // are faulted in as they are first written, as any memory would be.
    madvise(block, blockBytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(block, blockBytes, MADV_POPULATE_WRITE);
#endif
    return block;
}

// Writes `Rows` consecutive tables, from first on: table r is the table before
// it (previous, or zeros when previous is null) plus its own harmonic,
// amplitude[r] * sin(phase[r] + j * step[r]) for every j, the sine found by
// rotating a (sin, cos) pair instead of calling sin per entry. Each entry is
// the very sum a copy of the table before followed by one added harmonic
// gives; walking the rows together keeps their rotations independent and
// writes every table once.
template <int Rows>
void writeTables(const double* previous, double* first, const double* amplitude, const double* phase,
                 const double* step) {
    double s[Rows];
    double c[Rows];
    double stepSin[Rows];
    double stepCos[Rows];
    for (int r = 0; r < Rows; ++r) {
        s[r] = std::sin(phase[r]);
        c[r] = std::cos(phase[r]);
        stepSin[r] = std::sin(step[r]);
        stepCos[r] = std::cos(step[r]);
    }
    for (std::size_t j = 0; j < rowLength; ++j) {
        double value = previous ? previous[j] : 0.0;
        for (int r = 0; r < Rows; ++r) {
            if (amplitude[r] != 0.0) {
                value += amplitude[r] * s[r];
                const double nextS = s[r] * stepCos[r] + c[r] * stepSin[r];
                c[r] = c[r] * stepCos[r] - s[r] * stepSin[r];
                s[r] = nextS;
            }
            first[static_cast<std::size_t>(r) * rowLength + j] = value;
        }
    }
}

// Builds the set of recipe on storage, rowsPerSet rows of rowLength doubles.
BandLimitedTableSet* buildSet(const HarmonicRecipe& recipe, double* storage) {
    const int count = BandLimitedTableSet::tableCount;
    const int length = BandLimitedTableSet::tableLength;
    const double twoPi = StaticDSP::twoPi != 0.0 ? StaticDSP::twoPi : 8.0 * std::atan(1.0);

    std::vector<double> amplitudes(recipe.harmonicCount, 0.0);
    for (int a = 1; a <= recipe.harmonicCount; a += recipe.harmonicStep) amplitudes[a - 1] = recipe.amplitude(a);
    std::vector<double> phases(recipe.harmonicCount);
    for (int i = 0; i < recipe.harmonicCount; ++i) {
        double x = recipe.phaseStart + i * recipe.phaseStep;
        phases[i] = x - std::floor(x);
    }

    auto* set = new BandLimitedTableSet;
    set->recipe = &recipe;
    set->tables.reserve(count);
    std::vector<double> amplitude(count), phase(count), step(count);
    for (int t = 0; t < count; ++t) {
        set->tables.push_back(storage + static_cast<std::size_t>(t) * rowLength);
        const bool present = t < recipe.harmonicCount;
        amplitude[t] = present ? amplitudes[t] : 0.0;
        phase[t] = present ? twoPi * phases[t] : 0.0;
        step[t] = (t + 1) * twoPi / length;
    }
    constexpr int group = 4;
    int t = 0;
    for (; t + group <= count; t += group) {
        writeTables<group>(t > 0 ? set->tables[t - 1] : nullptr, set->tables[t], &amplitude[t], &phase[t], &step[t]);
    }
    for (; t < count; ++t) {
        writeTables<1>(t > 0 ? set->tables[t - 1] : nullptr, set->tables[t], &amplitude[t], &phase[t], &step[t]);
    }
    return set;
}

}  // namespace

void buildBandLimitedTables() {
    EngineLockGuard lock;
    if (tableBlock) return;
    void* block = mapTableBlock();
    if (!block) throw std::bad_alloc();
    tableBlock = block;
    const HarmonicRecipe* recipes[3] = {&triangleRecipe, &sawtoothRecipe, &squareRecipe};
    for (int k = 0; k < 3; ++k) {
        double* storage = static_cast<double*>(block) + static_cast<std::size_t>(k) * rowsPerSet * rowLength;
        sets[recipes[k]->kind - 1].store(buildSet(*recipes[k], storage), std::memory_order_release);
    }
}

void freeBandLimitedTables() {
    EngineLockGuard lock;
    for (auto& slot : sets) delete slot.exchange(nullptr, std::memory_order_acq_rel);
    if (tableBlock) munmap(tableBlock, blockBytes);
    tableBlock = nullptr;
}

const BandLimitedTableSet* bandLimitedTableSet(int kind) {
    if (kind < 1 || kind > 3) return nullptr;
    return sets[kind - 1].load(std::memory_order_acquire);
}

std::unique_ptr<WavetableReader> newWavetableReader(int kind) {
    if (kind < 1 || kind > 3) return nullptr;
    buildBandLimitedTables();
    auto reader = std::make_unique<WavetableReader>();
    reader->set = bandLimitedTableSet(kind);
    return reader;
}

}  // namespace sarnox
