// Band-limited wavetable sets for the oscillator: harmonic recipes, table sets and readers.
#include "engine/BandLimitedTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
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

constexpr std::size_t rowLength = static_cast<std::size_t>(BandLimitedTableSet::tableLength);
constexpr std::size_t largePage = std::size_t{2} << 20;

// The block holding the rows of the three sets and its length in bytes; null
// while they are not built.
void* tableBlock = nullptr;
std::size_t tableBlockBytes = 0;

// Keeps two builders apart, and a build apart from freeBandLimitedTables (taken after the engine lock).
std::mutex buildMutex;

// A block of blockBytes (whole large pages) on a large-page boundary, asked to
// be backed by large pages and faulted in at once: megabytes touched 4 KB at a
// time cost thousands of page faults. Null when the memory is not there.
void* mapTableBlock(std::size_t blockBytes) {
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

// What one set is made of: each table's added harmonic (amplitude 0 for none)
// and how many tables differ from the one before them.
struct SetPlan {
    const HarmonicRecipe* recipe = nullptr;
    std::vector<double> amplitude, phase, step;
    int distinctTables = 0;

    explicit SetPlan(const HarmonicRecipe& from) : recipe(&from) {
        const int count = BandLimitedTableSet::tableCount;
        const int length = BandLimitedTableSet::tableLength;
        const double twoPi = StaticDSP::twoPi != 0.0 ? StaticDSP::twoPi : 8.0 * std::atan(1.0);
        std::vector<double> amplitudes(from.harmonicCount, 0.0);
        for (int a = 1; a <= from.harmonicCount; a += from.harmonicStep) amplitudes[a - 1] = from.amplitude(a);
        std::vector<double> phases(from.harmonicCount);
        for (int i = 0; i < from.harmonicCount; ++i) {
            double x = from.phaseStart + i * from.phaseStep;
            phases[i] = x - std::floor(x);
        }
        amplitude.resize(count);
        phase.resize(count);
        step.resize(count);
        for (int t = 0; t < count; ++t) {
            const bool present = t < from.harmonicCount;
            amplitude[t] = present ? amplitudes[t] : 0.0;
            phase[t] = present ? twoPi * phases[t] : 0.0;
            step[t] = (t + 1) * twoPi / length;
            if (t == 0 || amplitude[t] != 0.0) ++distinctTables;
        }
    }
};

// Builds the set of plan on storage (room for plan.distinctTables rows). A
// table that adds no harmonic (the even ones of the square and the triangle)
// is the very row of the table before it, not a copy.
BandLimitedTableSet* buildSet(const SetPlan& plan, double* storage) {
    const int count = BandLimitedTableSet::tableCount;
    std::vector<int> distinct;  // the tables that have rows of their own
    distinct.reserve(plan.distinctTables);
    for (int t = 0; t < count; ++t) {
        if (t == 0 || plan.amplitude[t] != 0.0) distinct.push_back(t);
    }
    // The distinct tables' harmonics, one after the other.
    const auto take = [&](const std::vector<double>& all) {
        std::vector<double> out;
        out.reserve(distinct.size());
        for (int t : distinct) out.push_back(all[t]);
        return out;
    };
    const std::vector<double> amplitude = take(plan.amplitude), phase = take(plan.phase), step = take(plan.step);
    const int rows = static_cast<int>(distinct.size());
    const auto row = [&](int r) { return storage + static_cast<std::size_t>(r) * rowLength; };
    constexpr int group = 4;
    int r = 0;
    for (; r + group <= rows; r += group) {
        writeTables<group>(r > 0 ? row(r - 1) : nullptr, row(r), &amplitude[r], &phase[r], &step[r]);
    }
    for (; r < rows; ++r) writeTables<1>(r > 0 ? row(r - 1) : nullptr, row(r), &amplitude[r], &phase[r], &step[r]);

    auto* set = new BandLimitedTableSet;
    set->recipe = plan.recipe;
    set->tables.reserve(count);
    int current = -1;
    for (int t = 0; t < count; ++t) {
        if (t == 0 || plan.amplitude[t] != 0.0) ++current;
        set->tables.push_back(row(current));
    }
    return set;
}

}  // namespace

void buildBandLimitedTables() {
    // Built without the engine lock: a block reads a set only once its slot holds it (published with
    // release), so the first band-limited wave picked while sound plays skips no block.
    std::lock_guard<std::mutex> building(buildMutex);
    if (tableBlock) return;
    const SetPlan plans[3] = {SetPlan(triangleRecipe), SetPlan(sawtoothRecipe), SetPlan(squareRecipe)};
    std::size_t rows = 0;
    for (const SetPlan& plan : plans) rows += static_cast<std::size_t>(plan.distinctTables);
    const std::size_t bytes = (rows * rowLength * sizeof(double) + largePage - 1) / largePage * largePage;
    void* block = mapTableBlock(bytes);
    if (!block) throw std::bad_alloc();
    tableBlock = block;
    tableBlockBytes = bytes;
    double* storage = static_cast<double*>(block);
    for (const SetPlan& plan : plans) {
        sets[plan.recipe->kind - 1].store(buildSet(plan, storage), std::memory_order_release);
        storage += static_cast<std::size_t>(plan.distinctTables) * rowLength;
    }
}

void freeBandLimitedTables() {
    EngineLockGuard lock;  // no block reads a set once it is gone
    std::lock_guard<std::mutex> building(buildMutex);
    for (auto& slot : sets) delete slot.exchange(nullptr, std::memory_order_acq_rel);
    if (tableBlock) munmap(tableBlock, tableBlockBytes);
    tableBlock = nullptr;
    tableBlockBytes = 0;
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
