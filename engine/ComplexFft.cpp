// The in-place radix-2 complex FFT.
#include "engine/ComplexFft.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace sarnox {

void complexFft(float* data, int n, int sign) {
    assert(n >= 1 && (n & (n - 1)) == 0 && "complexFft needs a power-of-two size");
    assert((sign == 1 || sign == -1) && "complexFft's sign is -1 or +1");

    // Reorder into bit-reversed index order.
    for (int i = 1, j = 0; i < n - 1; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j |= bit;
        if (i < j) {
            std::swap(data[2 * i], data[2 * j]);
            std::swap(data[2 * i + 1], data[2 * j + 1]);
        }
    }

    // Butterfly stages of span 1, 2, 4, ... n/2. The twiddle w = e^(sign i pi m / span)
    // is advanced by one rotation per m; kept in double, its drift stays far below
    // single-precision resolution even for the largest transforms.
    const double pi = 3.14159265358979323846;
    for (int span = 1; span < n; span <<= 1) {
        const double theta = pi / span;
        const double rotationRe = std::cos(theta);
        const double rotationIm = sign * std::sin(theta);
        double wRe = 1.0;
        double wIm = 0.0;
        for (int m = 0; m < span; ++m) {
            for (int i = m; i < n; i += 2 * span) {
                const int j = i + span;
                const double xr = data[2 * j];
                const double xi = data[2 * j + 1];
                const double tr = wRe * xr - wIm * xi;
                const double ti = wRe * xi + wIm * xr;
                const double ur = data[2 * i];
                const double ui = data[2 * i + 1];
                data[2 * j] = static_cast<float>(ur - tr);
                data[2 * j + 1] = static_cast<float>(ui - ti);
                data[2 * i] = static_cast<float>(ur + tr);
                data[2 * i + 1] = static_cast<float>(ui + ti);
            }
            const double nextRe = wRe * rotationRe - wIm * rotationIm;
            wIm = wRe * rotationIm + wIm * rotationRe;
            wRe = nextRe;
        }
    }
}

}  // namespace sarnox
