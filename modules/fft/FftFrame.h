// The layout of the two spectral streams (magnitudes and frequencies) that every spectral module reads and writes.
#pragma once

namespace sarnox {

/// How spectral streams are laid out, for every module that makes, changes or
/// consumes them (F = StaticDSP::fftSize, V = StaticDSP::fftOverlap).
///
/// Frames. A magnitude channel and a frequency channel each carry
/// StaticDSP::framesPerBlock frames per block (Gizmol::getFramesPerBlock);
/// a frame is F / 2 + 2 floats (Gizmol::getFrameLength). Bins 0 .. F / 2
/// (inclusive) hold values; the last float belongs to no bin and stays 0.
///   - magnitude frame, bin k: the amplitude of the partial in bin k,
///     2 |X_k| / F as the FFT module writes it (a full-scale sine on a bin
///     centre reads 1 with the rectangular window, 0.5 with Hanning);
///   - frequency frame, bin k: that partial's true frequency in Hz
///     (k * sampleRate / F for a partial exactly on the bin centre). A
///     frequency of exactly 0 marks an empty bin for the synthesis modules.
/// Values are plain floats: NaN and infinities are not filtered on the way.
///
/// Timing. The hop is H = F / V samples; FFTSynch calls fftHop on every
/// spectral module once per hop, at the end of a block, and the module sees
/// the frame as due in its next block. When H <= block size every block holds
/// block * V / F new frames, frame 0 the oldest. When H > block size a block
/// holds one frame slot, a new frame arrives every H / block size blocks and
/// the slot keeps the last frame in the blocks between; a per-bin module
/// therefore sees the same frame several blocks in a row and must not treat
/// each block as a new frame.
///
/// Channels. Channel ids on each side count samples, MIDI, frequencies, then
/// magnitudes, so a module with one of each spectral kind has its frequency
/// channel before its magnitude channel (the FFT module's output 0 is
/// frequencies, output 1 magnitudes).
struct SpectralFrame {
    /// Bins that hold values: F / 2 + 1. Any thread; lock-free.
    static constexpr int binCount(int fftSize) { return fftSize / 2 + 1; }
    /// Floats per frame: F / 2 + 2. Any thread; lock-free.
    static constexpr int length(int fftSize) { return fftSize / 2 + 2; }
    /// Samples per hop: F / V. Any thread; lock-free.
    static constexpr int hopSize(int fftSize, int overlap) { return fftSize / overlap; }
    /// The frequency that marks an empty bin.
    static constexpr float emptyBinFrequency = 0.0f;
};

}  // namespace sarnox
