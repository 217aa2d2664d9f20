// The in-place radix-2 complex FFT of the spectral modules.
#pragma once

namespace sarnox {

/// Direction of complexFft: the sign of the exponent.
enum class FftSign : int { Forward = -1, Inverse = 1 };

/// Transforms n complex values in place, n a power of two (at least 1).
///
/// data holds 2n floats, the values as (real, imaginary) pairs. The result is
/// X_k = sum_j x_j e^(sign 2 pi i jk / n), unscaled: sign -1 is the forward
/// transform of the analysis module, sign +1 the inverse without its 1/n factor.
/// Radix-2 decimation in time (bit-reversal reordering, then log2 n butterfly
/// stages); the twiddle recurrence runs in double so that large transforms keep
/// single-precision accuracy.
/// Processing thread only; does not allocate.
void complexFft(float* data, int n, int sign);

/// complexFft with the direction named.
inline void complexFft(float* data, int n, FftSign sign) { complexFft(data, n, static_cast<int>(sign)); }

}  // namespace sarnox
