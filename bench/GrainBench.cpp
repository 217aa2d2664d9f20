// Micro-benchmarks of the grain engine: one block of 256 samples over a file and over a ring.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "modules/GrainEngine.h"

namespace {

using namespace sarnox;

constexpr int block = 256;

/// The defaults of the granulators (backwards near -1, steady 0 to 2000, half the grains silent) with the
/// crossfade length of the argument.
GrainSettings defaults() {
    GrainSettings s;
    s.minSteady = 0;
    s.steadyRange = 2000;
    s.zeroThreshold = 16384;
    s.minRate = -2.0f;
    s.maxRate = 0.0f;
    s.stepRange = 2.0f * 0.005f;
    s.stretch1 = 1.0f;
    s.stretch2 = 0.005f;
    return s;
}

template <bool Circular>
void runGrains(benchmark::State& state) {
    const int frames = 44100;
    const int fadeLength = static_cast<int>(state.range(0));
    std::vector<float> left(frames + 7), right(frames + 7), fade(fadeLength);
    for (int i = 0; i < frames + 7; ++i) {
        left[i] = std::sin(0.01f * static_cast<float>(i));
        right[i] = std::cos(0.01f * static_cast<float>(i));
    }
    fillFadeTable(fade.data(), fadeLength);
    std::vector<float> outL(block), outR(block);
    GrainEngine<Circular> engine;
    engine.restart();
    const GrainSettings settings = defaults();
    for (auto _ : state) {
        engine.beginBlock(settings);
        engine.process(left.data(), right.data(), frames, static_cast<float>(frames - 1), frames, fade.data(),
                       fadeLength, outL.data(), outR.data(), block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}

/// The audio file granulator's kernel (guard frame after the end).
void BM_GrainsOverFile(benchmark::State& state) { runGrains<false>(state); }
BENCHMARK(BM_GrainsOverFile)->Arg(1)->Arg(4000);

/// The buffer granulator's kernel (circular reads).
void BM_GrainsOverRing(benchmark::State& state) { runGrains<true>(state); }
BENCHMARK(BM_GrainsOverRing)->Arg(1)->Arg(25600);

}  // namespace
