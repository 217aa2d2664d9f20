// The oscillator's table path: a phase in table entries reading a 512-entry table of values and increments.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "modules/SampleMath.h"
#include "platform/WideLanes.h"

namespace sarnox {

/// A phase accumulator over one of the small wavetables (512 pairs of value and
/// increment, the increment leading to the next entry, wrapping at the end).
///
/// Per sample: a phase-reset sample of exactly 1.0 sets the phase to 0; the
/// phase moves by frequency × 512 / sr (negative frequencies run backwards) and
/// wraps into [0, 512); the phase offset (in cycles) is added and wrapped the
/// same way; the table is read with linear interpolation and scaled by the
/// amplitude. Non-finite phases restart at 0, and wrapping never loops, so
/// no frequency can hang or break the oscillator.
struct TableOscillatorKernel {
    static constexpr int tableLength = 512;

    float phase = 0.0f;  ///< P, in table entries, 0 <= P < 512

    /// One table: 512 pairs (value, increment).
    using Table = const float (*)[2];

    /// Brings a phase into [0, 512): the result of adding or subtracting 512
    /// until it lies there; NaN and infinities give 0.
    static inline float wrap(float p) {
        if (p >= 0.0f && p < 512.0f) return p;
        return wrapSlowly(p);
    }

    /// Runs n samples. stepPerHz is 512 / sr (the small-table scale constant).
    void process(Table table, const float* frequencyHz, const float* amplitude, const float* phaseReset,
                 const float* phaseOffset, float* output, int n, float stepPerHz) {
        float p = phase;
        const double step = stepPerHz;
        for (int i = 0; i < n; ++i) {
            if (phaseReset[i] == 1.0f) p = 0.0f;
            p = wrap(static_cast<float>(p + frequencyHz[i] * step));
            const float d = wrap(static_cast<float>(phaseOffset[i] * 512.0 + p));
            const int whole = SampleMath::fixedPointIntegerPart(d);  // 512 when d rounds up to it
            const float t = d - static_cast<float>(whole);
            const int j = whole & (tableLength - 1);
            output[i] = static_cast<float>(amplitude[i] * (table[j][0] + static_cast<double>(t) * table[j][1]));
        }
        phase = p;
    }

    /// The same wave for a block whose frequency and phase offset hold one value
    /// and that has no phase reset, in float arithmetic with the step computed
    /// once: within float rounding of process() on rows holding those values.
    /// The amplitude is read per sample, or once when amplitudeIsSteady.
    /// False (nothing done) for a step or offset process() has to take through
    /// its slow wrap (not finite, or a step of a whole table or more): the caller
    /// then runs process().
    bool processSteady(Table table, float frequencyHz, const float* amplitude, bool amplitudeIsSteady,
                       float phaseOffsetCycles, float* output, int n, float stepPerHz) {
        float step = 0.0f, offset = 0.0f;
        if (!steadyStep(frequencyHz, phaseOffsetCycles, stepPerHz, step, offset)) return false;
        if (amplitudeIsSteady) run<true>(table, step, offset, amplitude, output, n);
        else run<false>(table, step, offset, amplitude, output, n);
        return true;
    }

    /// One oscillator of a steady block (see processSteady with a steady
    /// amplitude) as runFourSideBySide takes it: its kernel (whose phase moves),
    /// its table, the float step and the wrapped offset in entries, the gain and
    /// the output row.
    struct SteadyLane {
        TableOscillatorKernel* kernel = nullptr;
        Table table = nullptr;
        float step = 0.0f;
        float offset = 0.0f;
        float gain = 0.0f;
        float* output = nullptr;
    };

    /// The step and wrapped offset of a steady block as processSteady computes
    /// them; false where processSteady would refuse the block.
    static bool steadyStep(float frequencyHz, float phaseOffsetCycles, float stepPerHz, float& step, float& offset) {
        step = static_cast<float>(frequencyHz * static_cast<double>(stepPerHz));
        offset = static_cast<float>(phaseOffsetCycles * 512.0);
        if (!(std::fabs(step) < 512.0f) || !std::isfinite(offset)) return false;
        offset = wrap(offset);
        return true;
    }

    /// Four steady blocks of n samples at once, one oscillator per SIMD lane:
    /// every sample and every phase the same float processSteady gives each
    /// of them alone (the same float operations, lane by lane).
    static void runFourSideBySide(const SteadyLane* lanes, int n) {
#if defined(__SSE2__)
        bool offsets = false, backwards = false;
        for (int k = 0; k < 4; ++k) {
            offsets = offsets || lanes[k].offset != 0.0f;
            backwards = backwards || lanes[k].step < 0.0f;
        }
        // No offsets: d is the phase itself; no backward steps: the phase never goes below 0.
        if (offsets) {
            if (backwards) runFour<true, true>(lanes, n);
            else runFour<true, false>(lanes, n);
        } else {
            if (backwards) runFour<false, true>(lanes, n);
            else runFour<false, false>(lanes, n);
        }
#else
        for (int k = 0; k < 4; ++k) {
            const SteadyLane& lane = lanes[k];
            const float gain = lane.gain;
            lane.kernel->run<true>(lane.table, lane.step, lane.offset, &gain, lane.output, n);
        }
#endif
    }

    /// runFourSideBySide for eight steady blocks, one oscillator per lane of an
    /// AVX2 register: the same float operations lane by lane, so the same
    /// samples and phases. Only where WideLanes::available().
#if GIZMOL_WIDE_LANES
    GIZMOL_WIDE_TARGET static void runEightSideBySide(const SteadyLane* lanes, int n) {
        bool offsets = false, backwards = false, oneTable = true;
        for (int k = 0; k < 8; ++k) {
            offsets = offsets || lanes[k].offset != 0.0f;
            backwards = backwards || lanes[k].step < 0.0f;
            oneTable = oneTable && lanes[k].table == lanes[0].table;
        }
        if (oneTable) runEightOf<true>(lanes, n, offsets, backwards);
        else runEightOf<false>(lanes, n, offsets, backwards);
    }
#else
    static void runEightSideBySide(const SteadyLane* lanes, int n) {
        runFourSideBySide(lanes, n);
        runFourSideBySide(lanes + 4, n);
    }
#endif

    /// How many steady blocks the side-by-side kernel takes at once here: eight
    /// where WideLanes allows, else four.
    static int sideBySideWidth() { return WideLanes::enabled() ? 8 : 4; }

private:
#if GIZMOL_WIDE_LANES
    template <bool oneTable>
    GIZMOL_WIDE_TARGET static void runEightOf(const SteadyLane* lanes, int n, bool offsets, bool backwards) {
        if (offsets) {
            if (backwards) runEight<true, true, oneTable>(lanes, n);
            else runEight<true, false, oneTable>(lanes, n);
        } else {
            if (backwards) runEight<false, true, oneTable>(lanes, n);
            else runEight<false, false, oneTable>(lanes, n);
        }
    }

    // One sample of eight lanes: the phase step and wrap, the offset, the table read.
    template <bool offsets, bool backwards, bool oneTable>
    GIZMOL_WIDE_INLINE static __m256 eightSamples(__m256& p, __m256 step, __m256 offset, __m256 gain,
                                                  const Table* tables, int* j) {
        const __m256 length = _mm256_set1_ps(512.0f);
        p = _mm256_add_ps(p, step);
        // Backward steps are rare: there a branch keeps the compares off the phase's chain.
        const __m256 above = _mm256_cmp_ps(p, length, _CMP_GE_OQ);
        if (backwards) {
            if (_mm256_movemask_ps(_mm256_or_ps(above, _mm256_cmp_ps(p, _mm256_setzero_ps(), _CMP_LT_OQ)))) {
                // The single-step rules, lane by lane: at or above 512 less 512; below 0 plus 512; still 512: 0.
                p = _mm256_blendv_ps(p, _mm256_sub_ps(p, length), above);
                p = _mm256_blendv_ps(p, _mm256_add_ps(p, length), _mm256_cmp_ps(p, _mm256_setzero_ps(), _CMP_LT_OQ));
                p = _mm256_andnot_ps(_mm256_cmp_ps(p, length, _CMP_GE_OQ), p);
            }
        } else {
            // Forwards a phase lies in [0, 1024): at or above 512 less 512. A blend, not a branch: voices
            // of high notes wrap every few samples, where the branch mispredicts; the subtraction runs
            // beside the compare, off the phase's chain.
            p = _mm256_blendv_ps(p, _mm256_sub_ps(p, length), above);
        }
        __m256 d = p;
        if (offsets) {
            d = _mm256_add_ps(p, offset);
            d = _mm256_sub_ps(d, _mm256_and_ps(_mm256_cmp_ps(d, length, _CMP_GE_OQ), length));
        }
        const __m256i whole = _mm256_cvttps_epi32(d);
        const __m256 t = _mm256_sub_ps(d, _mm256_cvtepi32_ps(whole));
        _mm256_store_si256(reinterpret_cast<__m256i*>(j), _mm256_and_si256(whole, _mm256_set1_epi32(tableLength - 1)));
        // The indices are read back from memory (load ports) rather than extracted (the shuffle port).
        asm("" : "+m"(*reinterpret_cast<int(*)[8]>(j)));
        const auto low = [](const float* pair) {
            return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)));
        };
        const auto high = [&low](__m128 into, const float* pair) {
            return _mm_castpd_ps(_mm_unpacklo_pd(_mm_castps_pd(into), _mm_castps_pd(low(pair))));
        };
        // One table for all lanes (the usual case) keeps one pointer in a register instead of eight.
        const auto table = [tables](int k) { return oneTable ? tables[0] : tables[k]; };
        const __m128 pairs01 = high(low(table(0)[j[0]]), table(1)[j[1]]);
        const __m128 pairs23 = high(low(table(2)[j[2]]), table(3)[j[3]]);
        const __m128 pairs45 = high(low(table(4)[j[4]]), table(5)[j[5]]);
        const __m128 pairs67 = high(low(table(6)[j[6]]), table(7)[j[7]]);
        const __m256 pairsA = _mm256_insertf128_ps(_mm256_castps128_ps256(pairs01), pairs45, 1);
        const __m256 pairsB = _mm256_insertf128_ps(_mm256_castps128_ps256(pairs23), pairs67, 1);
        const __m256 values = _mm256_shuffle_ps(pairsA, pairsB, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 increments = _mm256_shuffle_ps(pairsA, pairsB, _MM_SHUFFLE(3, 1, 3, 1));
        return _mm256_mul_ps(gain, _mm256_add_ps(values, _mm256_mul_ps(t, increments)));
    }

    template <bool offsets, bool backwards, bool oneTable>
    GIZMOL_WIDE_TARGET static void runEight(const SteadyLane* lanes, int n) {
        alignas(32) float phases[8];
        alignas(32) int j[8];
        float step[8], offset[8], gain[8];
        Table tables[8];
        float* out[8];
        for (int k = 0; k < 8; ++k) {
            phases[k] = lanes[k].kernel->phase;
            step[k] = lanes[k].step;
            offset[k] = lanes[k].offset;
            gain[k] = lanes[k].gain;
            tables[k] = lanes[k].table;
            out[k] = lanes[k].output;
        }
        __m256 p = _mm256_load_ps(phases);
        const __m256 steps = _mm256_loadu_ps(step), offsetsV = _mm256_loadu_ps(offset), gains = _mm256_loadu_ps(gain);
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m256 r0 = eightSamples<offsets, backwards, oneTable>(p, steps, offsetsV, gains, tables, j);
            const __m256 r1 = eightSamples<offsets, backwards, oneTable>(p, steps, offsetsV, gains, tables, j);
            const __m256 r2 = eightSamples<offsets, backwards, oneTable>(p, steps, offsetsV, gains, tables, j);
            const __m256 r3 = eightSamples<offsets, backwards, oneTable>(p, steps, offsetsV, gains, tables, j);
            // Four by four within each half: rows of samples i..i+3 of lanes k (low half) and k + 4 (high).
            const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
            const __m256 t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
            const __m256 rows[4] = {_mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)),
                                    _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2)),
                                    _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0)),
                                    _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2))};
            for (int k = 0; k < 4; ++k) {
                _mm_storeu_ps(out[k] + i, _mm256_castps256_ps128(rows[k]));
                _mm_storeu_ps(out[k + 4] + i, _mm256_extractf128_ps(rows[k], 1));
            }
        }
        for (; i < n; ++i) {
            alignas(32) float y[8];
            _mm256_store_ps(y, eightSamples<offsets, backwards, oneTable>(p, steps, offsetsV, gains, tables, j));
            for (int k = 0; k < 8; ++k) out[k][i] = y[k];
        }
        _mm256_store_ps(phases, p);
        for (int k = 0; k < 8; ++k) lanes[k].kernel->phase = phases[k];
    }
#endif

#if defined(__SSE2__)
    template <bool offsets, bool backwards>
    static void runFour(const SteadyLane* lanes, int n) {
        alignas(16) float phases[4] = {lanes[0].kernel->phase, lanes[1].kernel->phase, lanes[2].kernel->phase,
                                       lanes[3].kernel->phase};
        __m128 p = _mm_load_ps(phases);
        const __m128 step = _mm_setr_ps(lanes[0].step, lanes[1].step, lanes[2].step, lanes[3].step);
        const __m128 offset = _mm_setr_ps(lanes[0].offset, lanes[1].offset, lanes[2].offset, lanes[3].offset);
        const __m128 gain = _mm_setr_ps(lanes[0].gain, lanes[1].gain, lanes[2].gain, lanes[3].gain);
        const __m128 length = _mm_set1_ps(512.0f), zero = _mm_setzero_ps();
        const __m128i mask = _mm_set1_epi32(tableLength - 1);
        Table t0 = lanes[0].table, t1 = lanes[1].table, t2 = lanes[2].table, t3 = lanes[3].table;
        float *o0 = lanes[0].output, *o1 = lanes[1].output, *o2 = lanes[2].output, *o3 = lanes[3].output;
        const auto pair = [](Table table, int j) { return reinterpret_cast<const __m64*>(table[j]); };
        // Where the mask is set b, else a.
        const auto select = [](__m128 mask, __m128 a, __m128 b) {
            return _mm_or_ps(_mm_and_ps(mask, b), _mm_andnot_ps(mask, a));
        };
        const auto sample = [&]() __attribute__((always_inline)) {
            p = _mm_add_ps(p, step);
            // Backward steps are rare: there a branch keeps the compares off the phase's chain.
            const __m128 above = _mm_cmpge_ps(p, length);
            if (backwards) {
                if (_mm_movemask_ps(_mm_or_ps(above, _mm_cmplt_ps(p, zero)))) {
                    // The single-step rules, lane by lane: at or above 512 less 512; below 0 plus 512; still 512: 0.
                    p = select(above, p, _mm_sub_ps(p, length));
                    p = select(_mm_cmplt_ps(p, zero), p, _mm_add_ps(p, length));
                    p = _mm_andnot_ps(_mm_cmpge_ps(p, length), p);
                }
            } else {
                // Forwards a phase lies in [0, 1024): at or above 512 less 512, as a select (see eightSamples).
                p = select(above, p, _mm_sub_ps(p, length));
            }
            __m128 d = p;
            if (offsets) {
                d = _mm_add_ps(p, offset);
                d = _mm_sub_ps(d, _mm_and_ps(_mm_cmpge_ps(d, length), length));
            }
            const __m128i whole = _mm_cvttps_epi32(d);
            const __m128 t = _mm_sub_ps(d, _mm_cvtepi32_ps(whole));
            const __m128i j = _mm_and_si128(whole, mask);  // below 512: one 16-bit word per lane
            const __m128 pairs01 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(t0, _mm_extract_epi16(j, 0))),
                                                pair(t1, _mm_extract_epi16(j, 2)));
            const __m128 pairs23 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(t2, _mm_extract_epi16(j, 4))),
                                                pair(t3, _mm_extract_epi16(j, 6)));
            const __m128 values = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 increments = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1));
            return _mm_mul_ps(gain, _mm_add_ps(values, _mm_mul_ps(t, increments)));
        };
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            __m128 r0 = sample(), r1 = sample(), r2 = sample(), r3 = sample();
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);  // rows: samples i..i+3 of one lane
            _mm_storeu_ps(o0 + i, r0);
            _mm_storeu_ps(o1 + i, r1);
            _mm_storeu_ps(o2 + i, r2);
            _mm_storeu_ps(o3 + i, r3);
        }
        for (; i < n; ++i) {
            alignas(16) float y[4];
            _mm_store_ps(y, sample());
            o0[i] = y[0];
            o1[i] = y[1];
            o2[i] = y[2];
            o3[i] = y[3];
        }
        _mm_store_ps(phases, p);
        for (int k = 0; k < 4; ++k) lanes[k].kernel->phase = phases[k];
    }
#endif

    template <bool steadyAmplitude>
    void run(Table table, float step, float offset, const float* amplitude, float* output, int n) {
        float p = phase;
        const float steadyGain = amplitude[0];
        for (int i = 0; i < n; ++i) {
            p += step;
            if (p >= 512.0f) p -= 512.0f;
            if (p < 0.0f) p += 512.0f;
            if (p >= 512.0f) p = 0.0f;  // a tiny negative phase rounds onto 512
            float d = p + offset;
            if (d >= 512.0f) d -= 512.0f;
            const int whole = static_cast<int>(d);
            const float t = d - static_cast<float>(whole);
            const int j = whole & (tableLength - 1);
            const float gain = steadyAmplitude ? steadyGain : amplitude[i];
            output[i] = gain * (table[j][0] + t * table[j][1]);
        }
        phase = p;
    }

    static float wrapSlowly(float p) {
        if (p >= 512.0f && p < 1024.0f) return p - 512.0f;  // exact
        if (p < 0.0f && p >= -512.0f) {
            p += 512.0f;
            return p >= 512.0f ? p - 512.0f : p;
        }
        if (!std::isfinite(p)) return 0.0f;
        p = std::fmod(p, 512.0f);  // exact, keeps the sign
        if (p < 0.0f) p += 512.0f;
        if (p >= 512.0f) p -= 512.0f;
        return p;
    }
};

}  // namespace sarnox
