// The output side of the spectral synthesisers: windowed overlap-add into an accumulator and a ring the block reads.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "modules/fft/FftFrame.h"

namespace sarnox {

/// Overlap-add of synthesised frames (F samples each, one every H = F / V
/// samples) into a sample stream.
///
/// Each frame is windowed and added into an accumulator of F samples; the
/// first H accumulated samples are then complete and go to the ring, and the
/// accumulator moves down by H. The ring holds V hops (F samples): the write
/// position returns to 0 after V frames, and the block output reads the ring
/// circularly. The first synthesis that finds the read position at 0 sets it
/// to F - H, H samples behind the write position, so a frame's hop reaches the
/// output H samples after it was written. Reading wraps at F within a block
/// too: with several frames per block (H below the block size) a block reads
/// around the end of the ring, never past it.
struct OverlapAddRing {
    int fftSize = 0;
    int overlap = 1;
    int hop = 0;
    std::vector<float> accumulator;  ///< 2 F + 2 floats; 0 .. F - 1 are summed, the rest stays 0
    std::vector<float> ring;         ///< F + 2 samples
    int writePosition = 0;
    int readPosition = 0;
    int frameCounter = 0;  ///< frames since the write position last returned to 0

    /// Allocates and zeroes the buffers. GUI thread; takes no lock.
    void prepare(int fftSizeBins, int overlapFactor) {
        fftSize = fftSizeBins;
        overlap = overlapFactor;
        hop = SpectralFrame::hopSize(fftSize, overlap);
        accumulator.assign(2 * static_cast<std::size_t>(fftSize) + 2, 0.0f);
        ring.assign(static_cast<std::size_t>(fftSize) + 2, 0.0f);
        writePosition = 0;
        readPosition = 0;
        frameCounter = 0;
    }

    /// Before the frames of a due block: a read position still at 0 moves to
    /// F - H. Processing thread only; does not allocate.
    void beginFrames() {
        if (readPosition == 0) readPosition = fftSize - hop;
    }

    /// Adds one frame, accumulator[j] += window[j] * samples[j * stride] * gain
    /// for j = 0 .. F - 1, and moves one hop on to the ring.
    /// Processing thread only; does not allocate.
    void addFrame(const float* samples, int stride, const float* window, float gain) {
        float* acc = accumulator.data();
        const int n = fftSize;
        if (stride == 1) {
            for (int j = 0; j < n; ++j) acc[j] += window[j] * samples[j] * gain;
        } else {
            for (int j = 0; j < n; ++j) acc[j] += window[j] * samples[j * stride] * gain;
        }
        std::memcpy(ring.data() + writePosition, acc, sizeof(float) * static_cast<std::size_t>(hop));
        writePosition += hop;
        std::memmove(acc, acc + hop, sizeof(float) * static_cast<std::size_t>(n));
        if (++frameCounter == overlap) {
            frameCounter = 0;
            writePosition = 0;
        }
    }

    /// Reads n samples from the ring, wrapping at F.
    /// Processing thread only; does not allocate.
    void read(float* out, int n) {
        int i = 0;
        while (i < n) {
            if (readPosition >= fftSize) readPosition = 0;
            const int take = std::min(n - i, fftSize - readPosition);
            std::memcpy(out + i, ring.data() + readPosition, sizeof(float) * static_cast<std::size_t>(take));
            readPosition += take;
            i += take;
        }
    }
};

}  // namespace sarnox
