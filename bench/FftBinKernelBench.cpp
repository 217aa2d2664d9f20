// Micro-benchmarks of the per-bin spectral kernels, one frame per iteration (FFT 512: 258 values; 4096: 2050).
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/StaticDSP.h"
#include "modules/fft/FrequencyInversion.h"
#include "modules/fft/MagnitudeScaler.h"
#include "modules/fft/PitchScaleKernel.h"
#include "modules/fft/FftBinOperatorKernel.h"
#include "modules/fft/FftCrossFader.h"
#include "modules/fft/FftGateKernel.h"
#include "modules/fft/FftSemitonizer.h"
#include "modules/fft/FftShiftKernel.h"
#include "modules/fft/FftStretchKernel.h"

namespace sarnox {
namespace {

/// Two input frames and an output frame of n values, a spectrum-like spread of values.
struct Frames {
    // The inputs are a and b; the outputs are out and out2. Kernels that write two rows get out
    // and out2, so neither output row overlaps an input.
    std::vector<float> a, b, out, out2;
    // All four rows get n values, so any kernel given size() may read or write every index from 0
    // to n - 1.
    explicit Frames(int n) : a(n), b(n), out(n), out2(n) {
        for (int k = 0; k < n; ++k) {
            // Values rise by 86.13 per index from 3 upwards. At n = 258 the last value, at index
            // 257, is 86.13 * 257 + 3 = 22138.41.
            a[k] = 86.13f * static_cast<float>(k) + 3.0f;
            // The sine term stays within plus or minus 0.4, so every value of b lies between 0.1
            // and 0.9 and is never zero or negative.
            b[k] = 0.5f + 0.4f * std::sin(0.37f * static_cast<float>(k));
        }
    }
    // Taken from a, which has the same length as the other three rows.
    int size() const { return static_cast<int>(a.size()); }
};

void BM_SpectralBinOperator(benchmark::State& state) {
    // The inputs are built once, outside the timed loop. Each iteration reads the same frame and
    // overwrites out.
    Frames frames(258);
    // The benchmark argument is the operator index; the DenseRange below covers 0 to operatorCount
    // - 1, one run each.
    const int op = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SpectralBinOperatorKernel::apply(op, frames.a.data(), frames.b.data(), frames.out.data(), frames.size());
        // Makes the compiler treat the output as used, so the kernel call cannot be dropped.
        benchmark::DoNotOptimize(frames.out.data());
    }
    // Names each run after its operator, so the report rows can be told apart without their index.
    state.SetLabel(SpectralBinOperatorKernel::label(op));
    // Counts frame values, so the reported rate is bins per second.
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_SpectralBinOperator)->DenseRange(0, SpectralBinOperatorKernel::operatorCount - 1);

void BM_SpectralBreed(benchmark::State& state) {
    Frames frames(258);
    // Argument 1 times the random breed. Argument 0 times the breed with the fixed pair of weights
    // 0.25 and 0.75.
    const bool random = state.range(0) != 0;
    for (auto _ : state) {
        if (random)
            SpectralBinOperatorKernel::breedRandomly(frames.a.data(), frames.b.data(), frames.out.data(),
                                                     frames.size());
        else
            SpectralBinOperatorKernel::breed(0.25f, 0.75f, frames.a.data(), frames.b.data(), frames.out.data(),
                                             frames.size());
        benchmark::DoNotOptimize(frames.out.data());
    }
    state.SetLabel(random ? "random" : "ratio");
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_SpectralBreed)->Arg(0)->Arg(1);

void BM_SpectralCrossFade(benchmark::State& state) {
    Frames frames(258);
    for (auto _ : state) {
        // Two mixes run per iteration, each into its own output row. The item count below still
        // adds one frame per iteration.
        SpectralCrossFader::mixPower(0.8f, 0.6f, frames.b.data(), frames.b.data(), frames.out.data(), frames.size());
        SpectralCrossFader::mixLinear(0.3f, frames.a.data(), frames.a.data(), frames.out2.data(), frames.size());
        benchmark::DoNotOptimize(frames.out.data());
        benchmark::DoNotOptimize(frames.out2.data());
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_SpectralCrossFade);

void BM_SpectralSemitonize(benchmark::State& state) {
    // Set up before the frames and outside the timed loop. The same settings are used for both
    // frame sizes.
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);  // the note table
    Frames frames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SpectralSemitonizer::semitonize(frames.a.data(), frames.out.data(), frames.size());
        benchmark::DoNotOptimize(frames.out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_SpectralSemitonize)->Arg(258)->Arg(2050);

void BM_SpectralGate(benchmark::State& state) {
    // The argument is the frame length, 258 or 2050, as in the file's heading.
    Frames frames(static_cast<int>(state.range(0)));
    SpectralGateKernel gate;
    // The two fields are set once, before timing; the loop then calls run with the same trailing
    // zero arguments on every frame.
    gate.first = 100.0f;
    gate.second = 8000.0f;
    for (auto _ : state) {
        gate.run(frames.a.data(), frames.out.data(), frames.size(), 0.0f, 0.0f);
        benchmark::DoNotOptimize(frames.out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_SpectralGate)->Arg(258)->Arg(2050);

void BM_FrequencyInversion(benchmark::State& state) {
    Frames frames(258);
    for (auto _ : state) {
        // The value invert returns is kept alive, as well as the output row it writes.
        benchmark::DoNotOptimize(FrequencyInversion::invert(0.0f, frames.a.data(), frames.out.data(), frames.size()));
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_FrequencyInversion);

void BM_PitchScale(benchmark::State& state) {
    Frames frames(static_cast<int>(state.range(1)));
    PitchScaleKernel kernel;
    // The first argument is ten times the scale: 5 gives 0.5, 15 gives 1.5 and 20 gives 2.0. The
    // second argument is the frame length.
    kernel.setScale(static_cast<float>(state.range(0)) / 10.0f);
    for (auto _ : state) {
        kernel.run(frames.a.data(), frames.b.data(), frames.out.data(), frames.out2.data(), frames.size());
        benchmark::DoNotOptimize(frames.out.data());
        benchmark::DoNotOptimize(frames.out2.data());
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
// Two scales at 258 values, and scale 2.0 at 2050 values.
BENCHMARK(BM_PitchScale)->Args({5, 258})->Args({15, 258})->Args({20, 2050});

void BM_MagnitudeScale(benchmark::State& state) {
    Frames frames(258);
    for (auto _ : state) {
        MagnitudeScaler::scaleFrame(1.5f, frames.b.data(), frames.out.data(), frames.size());
        benchmark::DoNotOptimize(frames.out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_MagnitudeScale);

void BM_SpectralShift(benchmark::State& state) {
    Frames frames(static_cast<int>(state.range(0)));
    // The rotation is worked out once, before timing, from 0.3 of the frame length: 77.4 for 258
    // values and 615 for 2050.
    const int s = SpectralShiftKernel::rotation(0.3f * static_cast<float>(frames.size()), frames.size());
    for (auto _ : state) {
        // The rotation s and the two constants 10 and 22050 are the same on every frame, so only
        // the kernel's per-bin work is timed.
        SpectralShiftKernel::run(frames.a.data(), frames.out.data(), frames.size(), s, 10.0f, 22050.0f);
        benchmark::DoNotOptimize(frames.out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_SpectralShift)->Arg(258)->Arg(2050);

void BM_SpectralStretch(benchmark::State& state) {
    Frames frames(258);
    // The argument is a percentage: 100 gives 1.0, 50 gives 0.5, 30 gives 0.3 and 0 gives 0.
    const float stretch = static_cast<float>(state.range(0)) / 100.0f;
    // The count of kept values is computed once, outside timing. Only run is measured.
    const int kept = SpectralStretchKernel::keptValues(stretch, frames.size());
    for (auto _ : state) {
        SpectralStretchKernel::run(frames.a.data(), frames.out.data(), frames.size(), kept);
        benchmark::DoNotOptimize(frames.out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
// The range includes the edge stretches 1.0 and 0.
BENCHMARK(BM_SpectralStretch)->Arg(100)->Arg(50)->Arg(30)->Arg(0);

}  // namespace
}  // namespace sarnox
