// Helpers of the module tests: a source module that plays scripted samples, and rendering a module's outputs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/BlockSchedule.h"
#include "engine/Gizmol.h"
#include "modules/Constant.h"
#include "support/TestGraph.h"

namespace sarnox::test {

/// A purpose-made source: sample output k plays its script block after block
/// and holds its tail value once the script has run out (0 unless set).
class ScriptedSource : public Gizmol {
public:
    explicit ScriptedSource(int outputs) : scripts_(outputs), tails_(outputs, 0.0f) {
        setType("test.ScriptedSource");
        channelCounts_.sampleOut = static_cast<std::uint32_t>(outputs);
    }
    bool init() override { return allocateChannels(); }

    /// The samples output k plays from the next block on (restarting the script).
    void play(int output, std::vector<float> samples, float tail = 0.0f) {
        scripts_[output] = std::move(samples);
        tails_[output] = tail;
        position_ = 0;
    }
    /// Output k holds one value on every sample.
    void hold(int output, float value) { play(output, {}, value); }

    void processSamples(float**, float** outputs, int frames) override {
        for (std::size_t k = 0; k < scripts_.size(); ++k) {
            for (int i = 0; i < frames; ++i) {
                const std::size_t at = position_ + static_cast<std::size_t>(i);
                outputs[k][i] = at < scripts_[k].size() ? scripts_[k][at] : tails_[k];
            }
        }
        position_ += static_cast<std::size_t>(frames);
    }
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

private:
    std::vector<std::vector<float>> scripts_;
    std::vector<float> tails_;
    std::size_t position_ = 0;
};

/// Pulls every sample output of the module for a number of blocks (all outputs
/// of one block at the same time value) and answers each output's samples in a
/// row; a spectral output answers every frame of every block in a row.
inline std::vector<std::vector<float>> render(TestGraph& graph, Gizmol& module, int blocks) {
    const std::size_t outputs = module.getOutputChannels().size();
    std::vector<std::vector<float>> rendered(outputs);
    for (int b = 0; b < blocks; ++b) {
        for (std::size_t c = 0; c < outputs; ++c) {
            const ChannelType kind = module.getOutputChannels()[c].type;
            if (kind == ChannelType::Magnitudes || kind == ChannelType::Frequencies) {
                float* frames[8] = {};
                const bool magnitudes = kind == ChannelType::Magnitudes;
                const int length = graph.pull(module, static_cast<std::uint16_t>(c), graph.time(), nullptr, nullptr,
                                              magnitudes ? frames : nullptr, magnitudes ? nullptr : frames);
                for (int f = 0; f < module.getFramesPerBlock() && length > 0 && frames[f]; ++f)
                    rendered[c].insert(rendered[c].end(), frames[f], frames[f] + length);
                continue;
            }
            float* buffer = nullptr;
            graph.pull(module, static_cast<std::uint16_t>(c), graph.time(), &buffer);
            if (buffer) rendered[c].insert(rendered[c].end(), buffer, buffer + graph.blockSize());
            else rendered[c].insert(rendered[c].end(), static_cast<std::size_t>(graph.blockSize()), -12345.0f);
        }
        graph.setTime(graph.time() + graph.blockSize());
    }
    return rendered;
}

/// Sets a parameter from a number and notifies its owner, as an editor does.
inline void setAndNotify(Gizmol& module, int id, float value) {
    module.setParameterFloat(id, value);
    module.notifyParameterChanged(id);
}

/// The most modules that the root's compiled schedule runs side by side at one step
/// (0 without a schedule).
inline int widestSideBySide(const Gizmol& root) {
    int widest = 0;
    if (const BlockSchedule* schedule = root.getBlockSchedule())
        for (const BlockSchedule::Step& step : schedule->walk())
            widest = std::max(widest, static_cast<int>(step.sideBySide));
    return widest;
}

/// The block length the module tests run at unless a test needs another.
inline constexpr int block = 64;

/// Makes a new module of the type, for tables of module types.
template <typename Module>
std::function<std::unique_ptr<Gizmol>()> maker() {
    return [] { return std::make_unique<Module>(); };
}

/// Adds a constant module holding the value, set as an editor sets it.
inline Constant& addConstant(TestGraph& graph, float value) {
    Constant& constant = graph.add<Constant>();
    setAndNotify(constant, Constant::ValueParameter, value);
    return constant;
}

}  // namespace sarnox::test
