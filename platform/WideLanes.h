// Whether the wide kernels (like modules side by side, a sink's summing) use AVX2 or SSE2, chosen at run time.
#pragma once

#include <atomic>

// The eight-lane kernels exist where GCC or Clang builds for x86-64 (they take the AVX2 target
// function by function); elsewhere every side-by-side kernel runs its four-lane form.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2__)
#define GIZMOL_WIDE_LANES 1
#define GIZMOL_WIDE_TARGET __attribute__((target("avx2")))
#define GIZMOL_WIDE_INLINE __attribute__((target("avx2"), always_inline)) inline
// The kernels whose side-by-side and lone forms both fuse a multiply and an add on purpose (the
// one-pole filters' closed form) take FMA as well; a plain AVX2 kernel never fuses.
#define GIZMOL_FUSED_TARGET __attribute__((target("avx2,fma")))
#define GIZMOL_FUSED_INLINE __attribute__((target("avx2,fma"), always_inline)) inline
#else
#define GIZMOL_WIDE_LANES 0
#endif

#if GIZMOL_WIDE_LANES
#include <immintrin.h>
#endif

namespace sarnox {

/// The choice between the AVX2 (eight floats to a register) and the SSE2 (four)
/// forms of the kernels that have both: like modules run side by side, a held
/// gain, a sink's summing. Both forms do the same float operations lane by
/// lane, so the choice changes speed, never a sample, except in the few kernels
/// that say so: there the eight-lane form fuses multiplies and adds (FMA), and
/// the same module run alone takes the same fused arithmetic whenever the
/// eight-lane kernels are enabled, so that side by side and alone still give
/// the very same floats. The program is built for plain x86-64; only the AVX2
/// kernels carry the AVX2 target (FMA only where a kernel fuses on purpose),
/// and they run only where the processor has both.
/// Lock-free, any thread.
struct WideLanes {
    /// True when the eight-lane kernels may run: the processor (and the system)
    /// supports AVX2 and FMA and tests have not turned them off.
    static bool enabled() { return allowed().load(std::memory_order_relaxed) && available(); }

    /// True when the processor and the system run AVX2 and FMA instructions.
    static bool available() {
#if GIZMOL_WIDE_LANES
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
        return false;
#endif
    }

    /// Turns the eight-lane kernels off (false) or back on where available
    /// (true): tests run both forms on one machine this way.
    static void allow(bool wide) { allowed().store(wide, std::memory_order_relaxed); }

private:
    static std::atomic<bool>& allowed() {
        static std::atomic<bool> flag{true};  // constant-initialised: no guard, no lock
        return flag;
    }
};

}  // namespace sarnox
