// Helpers of the spectral module tests: a graph whose blocks end with the FFT hop clock's tick, and a frame source.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/FFTSynch.h"
#include "engine/Gizmol.h"
#include "engine/StaticDSP.h"
#include "modules/ModuleTestHelpers.h"
#include "support/TestGraph.h"

namespace sarnox::test {

/// A TestGraph for spectral modules: the hop clock is made afresh for the
/// graph's settings (before any spectral module joins it) and ticked at the end
/// of every block, as the device manager's clock does.
struct SpectralGraph {
    TestGraph graph;

    SpectralGraph(int blockSize, int fftSize, int overlap, int sampleRateHz = 44100)
        : graph(blockSize, fftSize, overlap, sampleRateHz) {
        FFTSynch::release();
        FFTSynch::instance();
    }
    // The modules, deleted with the graph afterwards, find no hop clock to leave.
    ~SpectralGraph() { FFTSynch::release(); }

    /// Ends the block: advances the time and ticks the hop clock.
    void endBlock() {
        {
            BlockLockGuard block;
            FFTSynch::instance().tick(graph.time());
        }
        graph.setTime(graph.time() + graph.blockSize());
    }

    /// Pulls sample output 0 of the module for one block and ends the block.
    std::vector<float> runSamples(Gizmol& module) {
        float* buffer = nullptr;
        graph.pull(module, 0, graph.time(), &buffer);
        std::vector<float> out(static_cast<std::size_t>(graph.blockSize()), NAN);  // NaN: nothing handed out
        if (buffer) out.assign(buffer, buffer + graph.blockSize());
        endBlock();
        return out;
    }

    /// runSamples for a number of blocks, the samples in a row.
    std::vector<float> runSamples(Gizmol& module, int blocks) {
        std::vector<float> all;
        for (int b = 0; b < blocks; ++b) {
            std::vector<float> out = runSamples(module);
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }

    /// Pulls MIDI output 0 of the module for one block and ends the block.
    MidiEventList runMidi(Gizmol& module) {
        MidiEventList events;
        events.reserve(Gizmol::kMidiListCapacity);
        graph.pull(module, 0, graph.time(), nullptr, &events);
        endBlock();
        return events;
    }

    /// The frames of a spectral output channel for one block (copies of bins
    /// 0 .. F / 2 + 1), pulled without ending the block.
    std::vector<std::vector<float>> pullFrames(Gizmol& module, std::uint16_t channel, bool magnitudes) {
        std::vector<float*> table(8, nullptr);
        graph.pull(module, channel, graph.time(), nullptr, nullptr, magnitudes ? table.data() : nullptr,
                   magnitudes ? nullptr : table.data());
        std::vector<std::vector<float>> frames;
        for (int f = 0; f < StaticDSP::framesPerBlock; ++f)
            frames.emplace_back(table[f], table[f] + StaticDSP::halfFftSize + 2);
        return frames;
    }
};

/// A purpose-made spectral source: one frequency and one magnitude output
/// whose frames hold what the test writes (they keep it block after block).
class FrameSource : public Gizmol {
public:
    FrameSource() {
        setType("test.FrameSource");
        channelCounts_.frequencyOut = 1;
        channelCounts_.magnitudeOut = 1;
    }
    bool init() override { return allocateChannels(); }

    /// Sets bin k of frame f (every frame when f is -1).
    void setBin(int k, float magnitude, float frequencyHz, int f = -1) {
        for (int frame = 0; frame < getFramesPerBlock(); ++frame) {
            if (f != -1 && frame != f) continue;
            getMagnitudeOutputs()[0][frame][k] = magnitude;
            getFrequencyOutputs()[0][frame][k] = frequencyHz;
        }
    }
    /// Zeroes every frame.
    void clear() {
        for (int frame = 0; frame < getFramesPerBlock(); ++frame)
            for (int k = 0; k < getFrameLength(); ++k) setBin(k, 0.0f, 0.0f, frame);
    }

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
};

/// A sine of the given amplitude and frequency, n samples from sample 0.
inline std::vector<float> sine(double frequencyHz, double amplitude, int n, int sampleRateHz = 44100) {
    std::vector<float> samples(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        samples[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequencyHz * i / sampleRateHz));
    return samples;
}

/// The amplitude and phase of the best-fitting sinusoid of a frequency over a
/// stretch of samples (a whole number of periods for an exact fit), and the
/// largest distance of the samples from it.
struct SinusoidFit {
    double amplitude = 0.0;
    double phase = 0.0;
    double worstError = 0.0;
};

inline SinusoidFit fitSinusoid(const std::vector<float>& samples, std::size_t from, std::size_t count,
                               double cyclesPerSample) {
    double c = 0.0, s = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = 2.0 * M_PI * cyclesPerSample * static_cast<double>(from + i);
        c += samples[from + i] * std::cos(w);
        s += samples[from + i] * std::sin(w);
    }
    SinusoidFit fit;
    fit.amplitude = 2.0 * std::hypot(c, s) / static_cast<double>(count);
    fit.phase = std::atan2(-s, c);
    for (std::size_t i = 0; i < count; ++i) {
        const double w = 2.0 * M_PI * cyclesPerSample * static_cast<double>(from + i);
        fit.worstError =
            std::max(fit.worstError, std::fabs(samples[from + i] - fit.amplitude * std::cos(w + fit.phase)));
    }
    return fit;
}

}  // namespace sarnox::test
