// Band-limited wavetable sets for the oscillator: harmonic recipes, table sets and readers.
#include "engine/BandLimitedTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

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

/// Adds amplitude * sin(phase + j * step) to row for every j, by rotating a
/// (sin, cos) pair instead of calling sin per entry.
void addSine(double* row, int length, double amplitude, double phase, double step) {
    double s = std::sin(phase);
    double c = std::cos(phase);
    const double stepSin = std::sin(step);
    const double stepCos = std::cos(step);
    for (int j = 0; j < length; ++j) {
        row[j] += amplitude * s;
        const double nextS = s * stepCos + c * stepSin;
        c = c * stepCos - s * stepSin;
        s = nextS;
    }
}

BandLimitedTableSet* buildSet(const HarmonicRecipe& recipe) {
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
    // One block for the whole set: a few large pages to fault in rather than a small page per
    // 4 KB, and every row written once (the first zeroed, each next one a copy of the one before).
    set->storage.reset(new double[static_cast<std::size_t>(count) * static_cast<std::size_t>(length)]);
    set->tables.reserve(count);
    for (int t = 0; t < count; ++t) {
        double* table = set->storage.get() + static_cast<std::size_t>(t) * static_cast<std::size_t>(length);
        if (t > 0) std::memcpy(table, set->tables[t - 1], sizeof(double) * static_cast<std::size_t>(length));
        else std::fill(table, table + length, 0.0);
        const bool present = t < recipe.harmonicCount;
        const double amplitude = present ? amplitudes[t] : 0.0;
        const double phase = present ? twoPi * phases[t] : 0.0;
        if (amplitude != 0.0) addSine(table, length, amplitude, phase, (t + 1) * twoPi / length);
        set->tables.push_back(table);
    }
    return set;
}

}  // namespace

void buildBandLimitedTables() {
    EngineLockGuard lock;
    const HarmonicRecipe* recipes[3] = {&triangleRecipe, &sawtoothRecipe, &squareRecipe};
    for (const HarmonicRecipe* recipe : recipes) {
        std::atomic<BandLimitedTableSet*>& slot = sets[recipe->kind - 1];
        if (!slot.load(std::memory_order_acquire)) slot.store(buildSet(*recipe), std::memory_order_release);
    }
}

void freeBandLimitedTables() {
    EngineLockGuard lock;
    for (auto& slot : sets) delete slot.exchange(nullptr, std::memory_order_acq_rel);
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
