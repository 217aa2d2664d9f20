// Tests of the complex FFT against a direct DFT.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "engine/ComplexFft.h"

namespace sarnox {
namespace {

using Complex = std::complex<double>;

/// A fixed, reproducible test signal of n complex values in [-1, 1].
std::vector<float> testSignal(int n) {
    std::vector<float> data(2 * n);
    std::uint32_t state = 12345u;
    for (float& value : data) {
        state = state * 1664525u + 1013904223u;
        value = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
    return data;
}

/// The sum X_k = sum_j x_j e^(sign 2 pi i jk / n), in double.
std::vector<Complex> directDft(const std::vector<float>& data, int n, int sign) {
    const double pi = 3.14159265358979323846;
    std::vector<Complex> roots(n);
    for (int m = 0; m < n; ++m) roots[m] = std::polar(1.0, sign * 2.0 * pi * m / n);
    std::vector<Complex> result(n);
    for (int k = 0; k < n; ++k) {
        Complex sum = 0.0;
        for (int j = 0; j < n; ++j)
            sum += Complex(data[2 * j], data[2 * j + 1]) * roots[(static_cast<std::int64_t>(j) * k) % n];
        result[k] = sum;
    }
    return result;
}

/// Largest deviation of the transform from the direct sum, relative to the input's RMS
/// times sqrt(n) (the size of a typical bin).
double relativeError(const std::vector<float>& transformed, const std::vector<Complex>& expected,
                     const std::vector<float>& input) {
    const int n = static_cast<int>(expected.size());
    double energy = 0.0;
    for (float value : input) energy += static_cast<double>(value) * value;
    const double scale = std::sqrt(energy);  // = rms * sqrt(2n), the order of one bin
    double worst = 0.0;
    for (int k = 0; k < n; ++k)
        worst = std::max(worst, std::abs(Complex(transformed[2 * k], transformed[2 * k + 1]) - expected[k]));
    return worst / scale;
}

TEST(ComplexFftTest, MatchesDirectDftForBothSignsAndEverySize) {
    for (int n = 1; n <= 4096; n *= 2) {
        for (int sign : {-1, 1}) {
            const std::vector<float> input = testSignal(n);
            std::vector<float> data = input;
            complexFft(data.data(), n, sign);
            // A single-precision transform can do no better than a few float epsilons per
            // stage; twiddles that drift (a float recurrence) go far past this at n = 4096.
            EXPECT_LT(relativeError(data, directDft(input, n, sign), input), 1e-6)
                << "n = " << n << ", sign = " << sign;
        }
    }
}

TEST(ComplexFftTest, UnitImpulseGivesOneInEveryBin) {
    for (FftSign sign : {FftSign::Forward, FftSign::Inverse}) {
        const int n = 512;
        std::vector<float> data(2 * n, 0.0f);
        data[0] = 1.0f;
        complexFft(data.data(), n, sign);
        for (int k = 0; k < n; ++k) {
            EXPECT_FLOAT_EQ(data[2 * k], 1.0f) << "bin " << k;
            EXPECT_FLOAT_EQ(data[2 * k + 1], 0.0f) << "bin " << k;
        }
    }
}

TEST(ComplexFftTest, ForwardThenInverseReturnsInputTimesN) {
    for (int n : {2, 256, 4096}) {
        const std::vector<float> input = testSignal(n);
        std::vector<float> data = input;
        complexFft(data.data(), n, FftSign::Forward);
        complexFft(data.data(), n, FftSign::Inverse);
        for (int i = 0; i < 2 * n; ++i) EXPECT_NEAR(data[i], input[i] * n, 1e-4 * n) << "n = " << n << ", i = " << i;
    }
}

TEST(ComplexFftTest, ForwardOfACosinePutsHalfItsAmplitudeTimesNInTwoBins) {
    const int n = 256;
    const int bin = 5;
    std::vector<float> data(2 * n, 0.0f);
    for (int j = 0; j < n; ++j) data[2 * j] = static_cast<float>(std::cos(2.0 * 3.14159265358979323846 * bin * j / n));
    complexFft(data.data(), n, FftSign::Forward);
    for (int k = 0; k < n; ++k) {
        const double expected = (k == bin || k == n - bin) ? n / 2.0 : 0.0;
        EXPECT_NEAR(data[2 * k], expected, 1e-3) << "bin " << k;
        EXPECT_NEAR(data[2 * k + 1], 0.0, 1e-3) << "bin " << k;
    }
}

}  // namespace
}  // namespace sarnox
