// Helpers of the per-bin spectral module tests: a module fed by two frame sources, whole frames set and read.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ChannelInfo.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/fft/FftTestRig.h"

namespace sarnox::test {

/// A frame: F / 2 + 2 values.
using Frame = std::vector<float>;

/// Short names of the two kinds of bin channel, for tables of cases.
inline constexpr ChannelType F = ChannelType::Frequencies;
inline constexpr ChannelType M = ChannelType::Magnitudes;

/// A module whose n-th frequency input is fed by source n's frequency output
/// and whose n-th magnitude input by source n's magnitude output (sources a and b).
template <typename Module>
struct SpectralBinRig {
    SpectralGraph spectral;
    FrameSource& a;
    FrameSource& b;
    Module& module;

    explicit SpectralBinRig(int block = 256, int fftSize = 512, int overlap = 2)
        : spectral(block, fftSize, overlap),
          a(spectral.graph.add<FrameSource>()),
          b(spectral.graph.add<FrameSource>()),
          module(spectral.graph.add<Module>()) {
        FrameSource* sources[2] = {&a, &b};
        int frequencies = 0, magnitudes = 0;
        const auto& inputs = module.getInputChannels();
        for (std::size_t c = 0; c < inputs.size(); ++c) {
            const auto channel = static_cast<std::uint16_t>(c);
            if (inputs[c].type == ChannelType::Frequencies && frequencies < 2)
                spectral.graph.link(*sources[frequencies++], 0, module, channel);
            else if (inputs[c].type == ChannelType::Magnitudes && magnitudes < 2)
                spectral.graph.link(*sources[magnitudes++], 1, module, channel);
        }
    }

    /// The frame length, F / 2 + 2.
    int length() const { return module.getFrameLength(); }

    /// Sets a parameter and notifies the module, as an editor does.
    void set(int id, float value) { setAndNotify(module, id, value); }

    /// The first output of the kind, every frame of this block (pulled, the block not ended).
    std::vector<Frame> out(ChannelType kind) {
        const auto& outputs = module.getOutputChannels();
        for (std::size_t c = 0; c < outputs.size(); ++c)
            if (outputs[c].type == kind)
                return spectral.pullFrames(module, static_cast<std::uint16_t>(c), kind == ChannelType::Magnitudes);
        return {};
    }
    /// Frame 0 of the first output of the kind, the block then ended.
    Frame step(ChannelType kind) {
        Frame frame = out(kind).at(0);
        spectral.endBlock();
        return frame;
    }
};

/// Sets frame f of a source's output of the kind (missing values 0).
inline void fillFrame(FrameSource& source, ChannelType kind, int f, const Frame& values) {
    float* frame =
        kind == ChannelType::Magnitudes ? source.getMagnitudeOutputs()[0][f] : source.getFrequencyOutputs()[0][f];
    for (int k = 0; k < source.getFrameLength(); ++k)
        frame[k] = k < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(k)] : 0.0f;
}

/// Sets every frame of a source's output of the kind.
inline void fill(FrameSource& source, ChannelType kind, const Frame& values) {
    for (int f = 0; f < source.getFramesPerBlock(); ++f) fillFrame(source, kind, f, values);
}

/// A frame of n values value(k).
template <typename Function>
Frame frameOf(int n, Function value) {
    Frame frame(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) frame[static_cast<std::size_t>(k)] = static_cast<float>(value(k));
    return frame;
}

}  // namespace sarnox::test
