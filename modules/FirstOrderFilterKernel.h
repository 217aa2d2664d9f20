// The six first-order low-pass and high-pass filters of the basic filter, with a cutoff read on every sample.
#pragma once

#include <cfloat>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "modules/DspConstants.h"
#include "modules/SampleMath.h"
#include "platform/WideLanes.h"

namespace sarnox {

/// One first-order filter: its type's per-sample coefficients and its history.
///
/// The coefficients depend on the cutoff of each sample, so they are computed
/// inside the loop; the type is resolved once per block (one loop per type).
/// Intermediate arithmetic is double, every coefficient, state and output a
/// float. The cutoff is taken into [0, sr/2] first (NaN reads as 0), and a
/// history that an infinite input made non-finite is cleared at the end of
/// the block, so the filter always recovers.
struct FirstOrderFilterKernel {
    enum class Type {
        onePoleHighPass = 0,
        onePoleLowPass = 1,
        oneZeroHighPass = 2,
        oneZeroLowPass = 3,
        poleZeroHighPass = 4,
        poleZeroLowPass = 5,
    };
    static constexpr int typeCount = 6;

    float y1 = 0.0f;  ///< previous output
    float x1 = 0.0f;  ///< previous (flushed) input

    /// Forgets the history.
    void reset() {
        y1 = 0.0f;
        x1 = 0.0f;
    }

    /// A type index from a parameter or a layout, clamped to the six types.
    static Type typeFromIndex(int index) {
        return static_cast<Type>(index < 0 ? 0 : (index >= typeCount ? typeCount - 1 : index));
    }

    /// Filters n samples of input with the cutoff frequency (Hz) of each sample.
    /// quarterLimit is sr * 0.25, the upper cutoff of the one-zero high-pass.
    void process(Type type, const float* input, const float* cutoffHz, float* output, int n,
                 const DspConstants& constants, float quarterLimit) {
        switch (type) {
            case Type::onePoleHighPass: run<Type::onePoleHighPass>(input, cutoffHz, output, n, constants, quarterLimit); break;
            case Type::onePoleLowPass: run<Type::onePoleLowPass>(input, cutoffHz, output, n, constants, quarterLimit); break;
            case Type::oneZeroHighPass: run<Type::oneZeroHighPass>(input, cutoffHz, output, n, constants, quarterLimit); break;
            case Type::oneZeroLowPass: run<Type::oneZeroLowPass>(input, cutoffHz, output, n, constants, quarterLimit); break;
            case Type::poleZeroHighPass: run<Type::poleZeroHighPass>(input, cutoffHz, output, n, constants, quarterLimit); break;
            case Type::poleZeroLowPass: run<Type::poleZeroLowPass>(input, cutoffHz, output, n, constants, quarterLimit); break;
        }
    }

    /// Filters n samples with one cutoff (Hz) for the whole block: the
    /// coefficients are computed once, the loop runs in float. Within float
    /// rounding of process() with a row holding that cutoff; the same clamping,
    /// flushing and recovery rules.
    void processSteady(Type type, const float* input, float cutoffHz, float* output, int n,
                       const DspConstants& constants, float quarterLimit) {
        float f = cutoffHz;
        f = f > 0.0f ? (f < constants.nyquist ? f : constants.nyquist) : 0.0f;  // NaN reads as 0
        const double inverseRate = constants.inverseSampleRate;
        const double radiansPerHz = static_cast<double>(constants.twoPi) * inverseRate;
        switch (type) {
            case Type::onePoleHighPass:
            case Type::onePoleLowPass: {
                float a = 0.0f, b = 0.0f;
                steadyPole(type, cutoffHz, constants, a, b);
                runPole(input, output, n, a, b);
                break;
            }
            case Type::oneZeroHighPass: {
                const double cutoff = f >= quarterLimit ? static_cast<double>(quarterLimit) - 0.001 : static_cast<double>(f);
                float a, g;
                oneZeroCoefficients(2.0 * std::cos(cutoff * radiansPerHz) + 1.0, a, g);
                runZero(input, output, n, g, static_cast<float>(-(static_cast<double>(a) * g)));
                break;
            }
            case Type::oneZeroLowPass: {
                double w = static_cast<double>(f) * radiansPerHz;
                if (w <= constants.halfPi) w = static_cast<double>(constants.halfPi) + 0.001;
                if (w >= constants.pi) w = static_cast<double>(constants.pi) - 0.001;
                float a, g;
                oneZeroCoefficients(1.0 - 2.0 * std::cos(w), a, g);
                runZero(input, output, n, g, static_cast<float>(static_cast<double>(g) * a));
                break;
            }
            case Type::poleZeroHighPass:
            case Type::poleZeroLowPass: {
                const double t = std::tan(static_cast<double>(f) * radiansPerHz * 0.5);
                const double coefficient = static_cast<float>((1.0 - t) / (1.0 + t));
                if (type == Type::poleZeroHighPass)
                    runPoleZero<true>(input, output, n, static_cast<float>(0.5 * (1.0 + coefficient)),
                                      static_cast<float>(coefficient));
                else
                    runPoleZero<false>(input, output, n, static_cast<float>(0.5 * (1.0 - coefficient)),
                                       static_cast<float>(coefficient));
                break;
            }
        }
    }

    /// The coefficients (a, b) of y = a x + b y[-1] for a one-pole type and a
    /// cutoff (Hz) that holds for the block, as processSteady computes them;
    /// false for the other types.
    static bool steadyPole(Type type, float cutoffHz, const DspConstants& constants, float& a, float& b) {
        float f = cutoffHz;
        f = f > 0.0f ? (f < constants.nyquist ? f : constants.nyquist) : 0.0f;  // NaN reads as 0
        const double inverseRate = constants.inverseSampleRate;
        if (type == Type::onePoleHighPass) {
            const double scaled = static_cast<double>(f) * inverseRate * 2.0;
            const double k = static_cast<float>(scaled * scaled);
            a = static_cast<float>(k - 1.0);
            b = static_cast<float>(-k);
            return true;
        }
        if (type == Type::onePoleLowPass) {
            const double root = 1.0 - static_cast<double>(f) * inverseRate * 2.0;
            const double p = static_cast<float>(root * root);
            a = static_cast<float>(1.0 - p);
            b = static_cast<float>(p);
            return true;
        }
        return false;
    }

    /// One one-pole filter of a steady block as runPolesSideBySide takes it.
    struct PoleLane {
        FirstOrderFilterKernel* kernel = nullptr;
        const float* input = nullptr;
        float* output = nullptr;
        float a = 0.0f, b = 0.0f;
    };

    /// One to eight one-pole filters of a steady block run interleaved, so that
    /// their chains from one group of samples to the next overlap: each gives
    /// the very floats (outputs and history) of its own processSteady. Where
    /// WideLanes allows, two filters share each AVX2 register (one per half)
    /// and the closed form fuses its multiplies and adds (FMA), as
    /// processSteady then does alone; else up to four at a time in SSE2
    /// registers, unfused.
    static void runPolesSideBySide(const PoleLane* lanes, int count, int n) {
#if GIZMOL_WIDE_LANES
        if (WideLanes::enabled()) {
            switch (count / 2) {
                case 0: break;
                case 1: runPolePairs<1>(lanes, n); break;
                case 2: runPolePairs<2>(lanes, n); break;
                case 3: runPolePairs<3>(lanes, n); break;
                default: runPolePairs<4>(lanes, n); break;
            }
            if (count % 2) runPoleFused(lanes[count - 1], n);
            return;
        }
#endif
        while (count > 0) {
            const int now = count < 4 ? count : 4;
            switch (now) {
                case 1: runPoles<1>(lanes, n); break;
                case 2: runPoles<2>(lanes, n); break;
                case 3: runPoles<3>(lanes, n); break;
                default: runPoles<4>(lanes, n); break;
            }
            lanes += now;
            count -= now;
        }
    }

    /// The most filters runPolesSideBySide takes at once here.
    static int sideBySideWidth() { return WideLanes::enabled() ? 8 : 4; }

    /// The one-zero coefficients (a, g) for b: a = b - sqrt(b^2 - 1), g = 1 / (1 + a). A b a hair below 1
    /// (a cutoff rounding onto sr/4) counts as 1 rather than giving NaN.
    static void oneZeroCoefficients(double b, float& a, float& g) {
        const double radicand = b * b - 1.0;
        a = static_cast<float>(b - std::sqrt(radicand > 0.0 ? radicand : 0.0));
        g = static_cast<float>(1.0 / (1.0 + static_cast<double>(a)));
    }

private:
    // y = a x + b y[-1]. With SSE2, four samples per step in closed form from the previous output
    // (y[k] = sum of a b^(k-j) x[j] + b^(k+1) y[-1]), so that the loop carries one multiply-add per
    // four samples instead of one per sample (fused where WideLanes allows: runPoleFused); every
    // output is flushed (a denormal carried inside the block changes the next outputs by less than
    // the smallest normal float).
    void runPole(const float* input, float* output, int n, float a, float b) {
        PoleLane lane;
        lane.kernel = this;
        lane.input = input;
        lane.output = output;
        lane.a = a;
        lane.b = b;
#if GIZMOL_WIDE_LANES
        if (WideLanes::enabled()) {
            runPoleFused(lane, n);
            return;
        }
#endif
        runPoles<1>(&lane, n);
    }

#if defined(__SSE2__)
    // The closed form's weights of one filter: column j holds the weights of x[j] in y[0..3], powers
    // those of y[-1].
    struct PoleColumns {
        __m128 column0, column1, column2, column3, powers;
    };
    static PoleColumns poleColumns(const PoleLane& lane) {
        const auto f = [](double v) { return static_cast<float>(v); };
        const double bd = lane.b, ad = lane.a;
        PoleColumns c;
        c.column0 = _mm_setr_ps(f(ad), f(ad * bd), f(ad * bd * bd), f(ad * bd * bd * bd));
        c.column1 = _mm_setr_ps(0.0f, f(ad), f(ad * bd), f(ad * bd * bd));
        c.column2 = _mm_setr_ps(0.0f, 0.0f, f(ad), f(ad * bd));
        c.column3 = _mm_setr_ps(0.0f, 0.0f, 0.0f, f(ad));
        c.powers = _mm_setr_ps(f(bd), f(bd * bd), f(bd * bd * bd), f(bd * bd * bd * bd));
        return c;
    }
#endif

    // The samples after the last group of four, one by one, and the history. Never inlined: the
    // same unfused arithmetic whichever kernel calls it.
    __attribute__((noinline)) static void finishPoles(const PoleLane* lane, int lanes, const float* y, int i, int n) {
        for (int k = 0; k < lanes; ++k) {
            float yk = y[k];
            for (int j = i; j < n; ++j) {
                yk = SampleMath::flush(lane[k].a * SampleMath::flush(lane[k].input[j]) + lane[k].b * yk);
                lane[k].output[j] = yk;
            }
            lane[k].kernel->finishBlock(yk, lane[k].kernel->x1);
        }
    }

    // runPole for lanes filters at once, their steps interleaved (each one's arithmetic unchanged).
    template <int lanes>
    static void runPoles(const PoleLane* lane, int n) {
        float y[lanes];
        for (int k = 0; k < lanes; ++k) y[k] = lane[k].kernel->y1;
        int i = 0;
#if defined(__SSE2__)
        if (n >= 4) {
            struct Columns {
                PoleColumns weights;
                __m128 previous;
            } c[lanes];
            for (int k = 0; k < lanes; ++k) {
                c[k].weights = poleColumns(lane[k]);
                c[k].previous = _mm_set1_ps(y[k]);
            }
            const __m128 smallest = _mm_set1_ps(FLT_MIN);
            const __m128 signBits = _mm_set1_ps(-0.0f);
            const auto flush = [&](__m128 v) {
                return _mm_andnot_ps(_mm_cmplt_ps(_mm_andnot_ps(signBits, v), smallest), v);  // NaN stays NaN
            };
            for (; i + 4 <= n; i += 4) {
                for (int k = 0; k < lanes; ++k) {
                    const PoleColumns& w = c[k].weights;
                    const __m128 x = flush(_mm_loadu_ps(lane[k].input + i));
                    const __m128 x0 = _mm_shuffle_ps(x, x, 0x00), x1v = _mm_shuffle_ps(x, x, 0x55);
                    const __m128 x2 = _mm_shuffle_ps(x, x, 0xAA), x3 = _mm_shuffle_ps(x, x, 0xFF);
                    const __m128 fromInput =
                        _mm_add_ps(_mm_add_ps(_mm_mul_ps(w.column0, x0), _mm_mul_ps(w.column1, x1v)),
                                   _mm_add_ps(_mm_mul_ps(w.column2, x2), _mm_mul_ps(w.column3, x3)));
                    const __m128 out = _mm_add_ps(fromInput, _mm_mul_ps(w.powers, c[k].previous));
                    _mm_storeu_ps(lane[k].output + i, flush(out));
                    // The carried output is flushed at the block's end, keeping the flush off the loop's chain.
                    c[k].previous = _mm_shuffle_ps(out, out, 0xFF);
                }
            }
            for (int k = 0; k < lanes; ++k) y[k] = SampleMath::flush(_mm_cvtss_f32(c[k].previous));
        }
#endif
        finishPoles(lane, lanes, y, i, n);
    }

#if GIZMOL_WIDE_LANES
    GIZMOL_WIDE_INLINE static __m256 join(__m128 low, __m128 high) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    }

    // One step of the closed form where WideLanes allows, fused: the four samples' outputs of each
    // filter from its four inputs x (each broadcast over the filter's four lanes; a denormal reads as
    // zero: see beginFlushing) and its previous output, in the very same order in both register widths.
    GIZMOL_FUSED_INLINE static __m128 fusedStep(const __m128* columns, __m128 powers, __m128 x, __m128 previous) {
        __m128 fromInput = _mm_mul_ps(columns[3], _mm_permute_ps(x, 0xFF));
        fromInput = _mm_fmadd_ps(columns[2], _mm_permute_ps(x, 0xAA), fromInput);
        fromInput = _mm_fmadd_ps(columns[1], _mm_permute_ps(x, 0x55), fromInput);
        fromInput = _mm_fmadd_ps(columns[0], _mm_permute_ps(x, 0x00), fromInput);
        return _mm_fmadd_ps(powers, previous, fromInput);
    }
    GIZMOL_FUSED_INLINE static __m256 fusedStep(const __m256* columns, __m256 powers, __m256 x, __m256 previous) {
        __m256 fromInput = _mm256_mul_ps(columns[3], _mm256_permute_ps(x, 0xFF));
        fromInput = _mm256_fmadd_ps(columns[2], _mm256_permute_ps(x, 0xAA), fromInput);
        fromInput = _mm256_fmadd_ps(columns[1], _mm256_permute_ps(x, 0x55), fromInput);
        fromInput = _mm256_fmadd_ps(columns[0], _mm256_permute_ps(x, 0x00), fromInput);
        return _mm256_fmadd_ps(powers, previous, fromInput);
    }

    // The fused steps run with the processor reading denormal inputs as zero and flushing denormal
    // results to zero (DAZ and FTZ in MXCSR): the flushing the SSE2 form does with masks, without
    // their work (a flushed zero may keep its sign; a denormal inside the closed form is flushed
    // too, which moves the outputs by less than the smallest normal float). The mode is set only
    // where the thread does not have it already (the audio device's thread has it) and restored after,
    // keeping the exception flags the steps raised. The loop's state passes through memory on both
    // changes, so that no arithmetic of the steps moves across them and none of what is computed
    // before them moves in.
    static constexpr unsigned int flushingModeBits = 0x8040u;  // FTZ | DAZ
    static constexpr unsigned int exceptionFlagBits = 0x3Fu;
    template <typename State>
    __attribute__((always_inline)) static unsigned int beginFlushing(State& state) {
        unsigned int mode;
        asm volatile("stmxcsr %0" : "=m"(mode));
        const unsigned int flushing = mode | flushingModeBits;
        if (flushing != mode) asm volatile("ldmxcsr %1" : "+m"(state) : "m"(flushing) : "memory");
        return mode;
    }
    template <typename State>
    __attribute__((always_inline)) static void endFlushing(State& state, unsigned int mode) {
        if ((mode | flushingModeBits) != mode) {
            unsigned int now;
            asm volatile("stmxcsr %0" : "=m"(now), "+m"(state) : : "memory");
            const unsigned int back = (mode & ~exceptionFlagBits) | (now & exceptionFlagBits);
            asm volatile("ldmxcsr %1" : "+m"(state) : "m"(back) : "memory");
        } else {
            asm volatile("" : "+m"(state) : : "memory");
        }
    }

    // runPoles<1> where WideLanes allows: one filter in an SSE register, with the fused arithmetic
    // and the flushing of runPolePairs, so that a filter alone gives the floats it gives side by side.
    GIZMOL_FUSED_TARGET static void runPoleFused(const PoleLane& lane, int n) {
        float y = lane.kernel->y1;
        int i = 0;
        if (n >= 4) {
            const PoleColumns w = poleColumns(lane);
            struct State {
                __m128 columns[4];
                __m128 powers, previous;
            } c = {{w.column0, w.column1, w.column2, w.column3}, w.powers, _mm_set1_ps(y)};
            const float* input = lane.input;
            float* output = lane.output;
            const unsigned int mode = beginFlushing(c);
            for (; i + 4 <= n; i += 4) {
                const __m128 out = fusedStep(c.columns, c.powers, _mm_loadu_ps(input + i), c.previous);
                _mm_storeu_ps(output + i, out);
                c.previous = _mm_permute_ps(out, 0xFF);
            }
            endFlushing(c, mode);
            y = SampleMath::flush(_mm_cvtss_f32(c.previous));
        }
        finishPoles(&lane, 1, &y, i, n);
    }

    // runPoles for pairs * 2 filters (n >= 4): filters 2q and 2q + 1 in the low and high half of one
    // AVX2 register, each half doing runPoleFused's arithmetic for its own filter.
    template <int pairs>
    GIZMOL_FUSED_TARGET static void runPolePairs(const PoleLane* lane, int n) {
        constexpr int lanes = 2 * pairs;
        struct Columns {
            __m256 columns[4];
            __m256 powers, previous;
        } c[pairs];
        // The rows in locals: the stores to the outputs cannot then make the loop read the lanes again.
        const float* input[lanes];
        float* output[lanes];
        float y[lanes];
        for (int k = 0; k < lanes; ++k) {
            y[k] = lane[k].kernel->y1;
            input[k] = lane[k].input;
            output[k] = lane[k].output;
        }
        for (int q = 0; q < pairs; ++q) {
            const PoleColumns low = poleColumns(lane[2 * q]), high = poleColumns(lane[2 * q + 1]);
            c[q].columns[0] = join(low.column0, high.column0);
            c[q].columns[1] = join(low.column1, high.column1);
            c[q].columns[2] = join(low.column2, high.column2);
            c[q].columns[3] = join(low.column3, high.column3);
            c[q].powers = join(low.powers, high.powers);
            c[q].previous = join(_mm_set1_ps(y[2 * q]), _mm_set1_ps(y[2 * q + 1]));
        }
        int i = 0;
        const unsigned int mode = beginFlushing(c);
        for (; i + 4 <= n; i += 4) {
            for (int q = 0; q < pairs; ++q) {
                const __m256 x = join(_mm_loadu_ps(input[2 * q] + i), _mm_loadu_ps(input[2 * q + 1] + i));
                const __m256 out = fusedStep(c[q].columns, c[q].powers, x, c[q].previous);
                _mm_storeu_ps(output[2 * q] + i, _mm256_castps256_ps128(out));
                _mm_storeu_ps(output[2 * q + 1] + i, _mm256_extractf128_ps(out, 1));
                c[q].previous = _mm256_permute_ps(out, 0xFF);
            }
        }
        endFlushing(c, mode);
        for (int q = 0; q < pairs; ++q) {
            y[2 * q] = SampleMath::flush(_mm256_cvtss_f32(c[q].previous));
            y[2 * q + 1] = SampleMath::flush(_mm_cvtss_f32(_mm256_extractf128_ps(c[q].previous, 1)));
        }
        finishPoles(lane, lanes, y, i, n);
    }
#endif

    // y = a x + b x[-1]
    void runZero(const float* input, float* output, int n, float a, float b) {
        float previous = x1;
        for (int i = 0; i < n; ++i) {
            const float x = SampleMath::flush(input[i]);
            output[i] = SampleMath::flush(a * x + b * previous);
            previous = x;
        }
        finishBlock(y1, previous);
    }

    // y = a (x -+ x[-1]) + b y[-1]
    template <bool highPass>
    void runPoleZero(const float* input, float* output, int n, float a, float b) {
        float y = y1;
        float previous = x1;
        for (int i = 0; i < n; ++i) {
            const float x = SampleMath::flush(input[i]);
            y = SampleMath::flush(a * (highPass ? x - previous : x + previous) + b * y);
            output[i] = y;
            previous = x;
        }
        finishBlock(y, previous);
    }

    // A non-finite input may have reached the history: start clean next block.
    void finishBlock(float y, float x) {
        y1 = std::isfinite(y) ? y : 0.0f;
        x1 = std::isfinite(x) ? x : 0.0f;
    }

    template <Type type>
    void run(const float* input, const float* cutoffHz, float* output, int n, const DspConstants& c,
             float quarterLimit) {
        float y1Local = y1;
        float x1Local = x1;
        const double inverseRate = c.inverseSampleRate;
        const float nyquist = c.nyquist;
        const double radiansPerHz = static_cast<double>(c.twoPi) * inverseRate;
        const double halfTurnPerHz = radiansPerHz * 0.5;
        const double oneZeroHighPassTop = static_cast<double>(quarterLimit) - 0.001;
        const double oneZeroLowPassBottom = static_cast<double>(c.halfPi) + 0.001;
        const double oneZeroLowPassTop = static_cast<double>(c.pi) - 0.001;
        for (int i = 0; i < n; ++i) {
            const double x = SampleMath::flush(input[i]);
            float f = cutoffHz[i];
            f = f > 0.0f ? (f < nyquist ? f : nyquist) : 0.0f;  // NaN reads as 0
            if constexpr (type == Type::onePoleHighPass) {
                const double scaled = static_cast<double>(f) * inverseRate * 2.0;
                const double k = static_cast<float>(scaled * scaled);
                y1Local = SampleMath::flush(static_cast<float>((k - 1.0) * x - k * y1Local));
                output[i] = y1Local;
            } else if constexpr (type == Type::onePoleLowPass) {
                const double root = 1.0 - static_cast<double>(f) * inverseRate * 2.0;
                const double p = static_cast<float>(root * root);
                y1Local = SampleMath::flush(static_cast<float>((1.0 - p) * x + p * y1Local));
                output[i] = y1Local;
            } else if constexpr (type == Type::oneZeroHighPass) {
                const double cutoff = f >= quarterLimit ? oneZeroHighPassTop : static_cast<double>(f);
                const double b = 2.0 * std::cos(cutoff * radiansPerHz) + 1.0;
                float a, g;
                oneZeroCoefficients(b, a, g);
                const double ag = static_cast<double>(a) * g;
                output[i] = SampleMath::flush(static_cast<float>(g * x - ag * x1Local));
                x1Local = static_cast<float>(x);
            } else if constexpr (type == Type::oneZeroLowPass) {
                double w = static_cast<double>(f) * radiansPerHz;
                if (w <= c.halfPi) w = oneZeroLowPassBottom;
                if (w >= c.pi) w = oneZeroLowPassTop;
                const double b = 1.0 - 2.0 * std::cos(w);
                float a, g;
                oneZeroCoefficients(b, a, g);
                output[i] = SampleMath::flush(static_cast<float>(g * (x + static_cast<double>(a) * x1Local)));
                x1Local = static_cast<float>(x);
            } else {
                const double t = std::tan(static_cast<double>(f) * halfTurnPerHz);
                const double coefficient = static_cast<float>((1.0 - t) / (1.0 + t));
                if constexpr (type == Type::poleZeroHighPass) {
                    y1Local = SampleMath::flush(static_cast<float>(
                        0.5 * (1.0 + coefficient) * (x - x1Local) + coefficient * y1Local));
                } else {
                    y1Local = SampleMath::flush(static_cast<float>(
                        0.5 * (1.0 - coefficient) * (x + x1Local) + coefficient * y1Local));
                }
                output[i] = y1Local;
                x1Local = static_cast<float>(x);
            }
        }
        // A non-finite input may have reached the history: start clean next block.
        y1 = std::isfinite(y1Local) ? y1Local : 0.0f;
        x1 = std::isfinite(x1Local) ? x1Local : 0.0f;
    }
};

}  // namespace sarnox
