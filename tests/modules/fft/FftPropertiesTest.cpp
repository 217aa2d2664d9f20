// Properties of the spectral chains with the hop clock running: no allocation or lock in a block, finite output
// from silence, recovery from non-finite input. (One long block cannot equal four short ones here: the block
// size sets when hops come and how many frames a block holds.)
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/DspTables.h"
#include "modules/fft/FFT.h"
#include "modules/fft/FrequencyBinaryOperator.h"
#include "modules/fft/FrequencyBreeder.h"
#include "modules/fft/FrequencyBuffer.h"
#include "modules/fft/FrequencyGate.h"
#include "modules/fft/FrequencyInversion.h"
#include "modules/fft/FrequencyScaler.h"
#include "modules/fft/FrequencyShifter.h"
#include "modules/fft/FrequencyStretcher.h"
#include "modules/fft/MagBinaryOperator.h"
#include "modules/fft/MagnitudeBreeder.h"
#include "modules/fft/MagnitudeBuffer.h"
#include "modules/fft/MagnitudeGate.h"
#include "modules/fft/MagnitudeScaler.h"
#include "modules/fft/MagnitudeShifter.h"
#include "modules/fft/MagnitudeStretcher.h"
#include "modules/fft/FftCrossFader.h"
#include "modules/fft/FftFreeze.h"
#include "modules/fft/FftResynthesizer.h"
#include "modules/fft/FftSemitonizer.h"
#include "modules/fft/FftTestRig.h"
#include "modules/fft/FftToMidi.h"
#include "modules/fft/iFFT.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

using test::ScriptedSource;
using test::SpectralGraph;

/// A sample source, an FFT module and the module that consumes its frames.
struct ChainKind {
    // The name is used in failure messages and traces.
    std::string name;
    // It adds the sink module to the graph and returns it, with its parameters already set.
    std::function<Gizmol&(test::TestGraph&)> addSink;
    // It chooses whether run collects MIDI events or samples.
    bool midiOut;
};

std::vector<ChainKind> chains() {
    return {
        {"iFFT", [](test::TestGraph& g) -> Gizmol& { return g.add<iFFT>(); }, false},
        {"SpectralResynthesizer",
         [](test::TestGraph& g) -> Gizmol& {
             SpectralResynthesizer& resynth = g.add<SpectralResynthesizer>();
             // The saw wave is set and notified before the chain is linked.
             test::setAndNotify(resynth, SpectralResynthesizer::WaveTypeParameter, WaveSaw);
             return resynth;
         },
         false},
        {"SpectralToMidi",
         [](test::TestGraph& g) -> Gizmol& {
             SpectralToMidi& toMidi = g.add<SpectralToMidi>();
             // The switch is set and then notified, the same pair that setAndNotify performs.
             toMidi.setParameterBool(SpectralToMidi::MicrotonalParameter, true);
             toMidi.notifyParameterChanged(SpectralToMidi::MicrotonalParameter);
             return toMidi;
         },
         true},
    };
}

struct Settings {
    // Block size, FFT size and overlap. The hop is fftSize / overlap samples.
    int block, fftSize, overlap;
};
// The hops are 256, 64 and 512 samples. That gives a hop every fourth 64-sample block, four frames
// in each 256-sample block, and a hop every fourth 128-sample block.
const Settings settings[] = {{64, 512, 2}, {256, 512, 8}, {128, 2048, 4}};

struct ChainRig {
    SpectralGraph spectral;
    ScriptedSource& source;
    FFT& fft;
    Gizmol& sink;
    bool midiOut;

    // Members are initialised in declaration order, so spectral is built before source, fft and
    // sink are added to its graph.
    ChainRig(const ChainKind& kind, const Settings& s)
        : spectral(s.block, s.fftSize, s.overlap),
          source(spectral.graph.add<ScriptedSource>(1)),
          fft(spectral.graph.add<FFT>()),
          sink(kind.addSink(spectral.graph)),
          midiOut(kind.midiOut) {
        spectral.graph.link(source, 0, fft, 0);
        // Every sink kind is linked with frequencies on input 0 and magnitudes on input 1.
        spectral.graph.link(fft, FFT::FrequencyOutput, sink, 0);
        spectral.graph.link(fft, FFT::MagnitudeOutput, sink, 1);
    }
    /// A few partials gliding, so every bin moves.
    void playOrdinarySignal(int length) {
        // The first partial's phase step is 0.05 + 2e-5·i radians per sample, so at i = 1000 it
        // has risen to 0.07. The sum's peak is at most 0.6.
        std::vector<float> samples(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
            samples[static_cast<std::size_t>(i)] =
                static_cast<float>(0.4 * std::sin(0.05 * i + 1e-5 * i * i) + 0.2 * std::sin(0.31 * i));
        // After the script the source holds 0.0.
        source.play(0, samples, 0.0f);
    }
    /// Runs blocks; answers every output value (samples, or the events' detunes and notes).
    std::vector<float> run(int blocks) {
        std::vector<float> values;
        for (int b = 0; b < blocks; ++b) {
            if (midiOut) {
                // Each event adds two values, its detune and its data1.
                for (const MidiEvent& e : spectral.runMidi(sink)) {
                    values.push_back(e.detune);
                    values.push_back(e.data1);
                }
            } else {
                const std::vector<float> out = spectral.runSamples(sink);
                values.insert(values.end(), out.begin(), out.end());
            }
        }
        return values;
    }
};

// For every kind and setting: once an ordinary signal plays and a first block has run, 24 more
// blocks allocate nothing and take no lock.
template <typename Rig, typename Kind>
void expectBlocksNeitherAllocateNorLock(const std::vector<Kind>& kinds) {
    for (const Kind& kind : kinds) {
        for (const Settings& s : settings) {
            // Each failure is tagged with the kind and its block, FFT size and overlap.
            SCOPED_TRACE(::testing::Message() << kind.name << " " << s.block << "/" << s.fftSize << "/" << s.overlap);
            Rig rig(kind, s);
            // block × 64 samples last 64 blocks, longer than the 25 blocks run.
            rig.playOrdinarySignal(s.block * 64);
            // The first block runs before the watch starts, so any first-use setup falls outside
            // the count.
            rig.run(1);
            test::RealtimeWatch watch;
            // Only these 24 blocks are counted, since the watch starts just above.
            rig.run(24);
            EXPECT_EQ(watch.allocations(), 0u);
            EXPECT_EQ(watch.lockCalls(), 0u);
            watch.reset();
        }
    }
}

// Every chain kind runs under every setting.
TEST(SpectralChains, ABlockNeitherAllocatesNorLocks) { expectBlocksNeitherAllocateNorLock<ChainRig>(chains()); }

TEST(SpectralChains, SilenceInGivesFiniteOut) {
    for (const ChainKind& kind : chains()) {
        for (const Settings& s : settings) {
            ChainRig rig(kind, s);
            // The source has no script, and 24 blocks must give only finite values.
            for (float y : rig.run(24)) ASSERT_TRUE(std::isfinite(y)) << kind.name;
        }
    }
}

TEST(SpectralChains, ExtremeInputNeverLeavesNaNOrInfinityBehind) {
    // 3e38 lies close to the largest finite float.
    const float extremes[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3e38f};
    for (const ChainKind& kind : chains()) {
        for (float extreme : extremes) {
            // Only the first setting is used: 64-sample blocks with a hop every four blocks.
            const Settings s = settings[0];
            ChainRig rig(kind, s);
            // Every sample carries the extreme value.
            rig.source.hold(0, extreme);
            rig.run(24);
            rig.playOrdinarySignal(s.block * 64);
            rig.run(24);  // the FIFO, the overlapping frames and the ring turn over
            // Only the last eight blocks are checked, after the ordinary signal has replaced the
            // extreme input everywhere.
            for (float y : rig.run(8)) ASSERT_TRUE(std::isfinite(y)) << kind.name << " after " << extreme;
        }
    }
}

/// A per-bin module with its parameters set (before init).
struct TransformKind {
    std::string name;
    // Each call builds a fresh module with the same parameter values.
    std::function<std::unique_ptr<Gizmol>()> make;
};

template <typename Module>
TransformKind transform(const std::string& name, std::vector<std::pair<int, float>> parameters = {}) {
    // The parameter list is captured by value, so the factory keeps its own copy for every call.
    return {name, [parameters] {
                auto module = std::make_unique<Module>();
                // The values are applied in the order given, without a notify and before init.
                for (const auto& [id, value] : parameters) module->setParameterFloat(id, value);
                return std::unique_ptr<Gizmol>(std::move(module));
            }};
}

std::vector<TransformKind> transforms() {
    return {
        transform<SpectralFreeze>("SpectralFreeze", {{SpectralFreeze::ForceGateParameter, 1.0f}}),
        transform<SpectralCrossFader>("SpectralCrossFader", {{0, 0.3f}}),
        transform<SpectralSemitonizer>("SpectralSemitonizer"),
        transform<FrequencyBinaryOperator>("FrequencyBinaryOperator", {{0, 3.0f}}),
        transform<MagBinaryOperator>("MagBinaryOperator", {{0, 2.0f}}),
        transform<FrequencyBreeder>("FrequencyBreeder", {{0, 0.25f}}),
        transform<MagnitudeBreeder>("MagnitudeBreeder", {{SpectralBreeder::CrazyGeneticsParameter, 1.0f}}),
        transform<FrequencyBuffer>("FrequencyBuffer", {{SpectralBuffer::ModeParameter, 1.0f}}),
        transform<MagnitudeBuffer>("MagnitudeBuffer", {{SpectralBuffer::ModeParameter, 1.0f}}),
        transform<FrequencyGate>("FrequencyGate", {{0, 100.0f}, {1, 5000.0f}}),
        transform<MagnitudeGate>("MagnitudeGate", {{0, 0.001f}}),
        transform<FrequencyInversion>("FrequencyInversion"),
        transform<FrequencyScaler>("PitchScaler", {{0, 1.5f}}),
        transform<MagnitudeScaler>("MagnitudeScaler", {{0, 0.5f}}),
        transform<FrequencyShifter>("FrequencyShifter", {{0, 0.1f}, {1, 0.01f}}),
        transform<MagnitudeShifter>("MagnitudeShifter", {{0, -0.1f}, {1, 0.01f}}),
        transform<FrequencyStretcher>("FrequencyStretcher", {{0, 0.3f}}),
        transform<MagnitudeStretcher>("MagnitudeStretcher", {{0, 0.5f}}),
    };
}

/// A sample source, an FFT module, the per-bin module and an iFFT module. Every spectral input of
/// the per-bin module reads the FFT's output of its kind (its sample inputs the source); the iFFT
/// reads the per-bin module's first output of each kind, or the FFT's when it has none.
struct TransformRig {
    SpectralGraph spectral;
    ScriptedSource& source;
    FFT& fft;
    Gizmol& module;
    iFFT& synth;

    // The module comes from kind.make() and is adopted into the graph. Like the other members, it
    // is initialised after spectral.
    TransformRig(const TransformKind& kind, const Settings& s)
        : spectral(s.block, s.fftSize, s.overlap),
          source(spectral.graph.add<ScriptedSource>(1)),
          fft(spectral.graph.add<FFT>()),
          module(spectral.graph.adopt(kind.make())),
          synth(spectral.graph.add<iFFT>()) {
        spectral.graph.link(source, 0, fft, 0);
        const auto& inputs = module.getInputChannels();
        // Each input is linked by its channel type: samples from the source, frequencies and
        // magnitudes from the matching FFT output. An input of any other type stays unlinked.
        for (std::size_t c = 0; c < inputs.size(); ++c) {
            const auto channel = static_cast<std::uint16_t>(c);
            if (inputs[c].type == ChannelType::Samples) spectral.graph.link(source, 0, module, channel);
            if (inputs[c].type == ChannelType::Frequencies)
                spectral.graph.link(fft, FFT::FrequencyOutput, module, channel);
            if (inputs[c].type == ChannelType::Magnitudes)
                spectral.graph.link(fft, FFT::MagnitudeOutput, module, channel);
        }
        // Both iFFT inputs always end up linked, to the module's output or to the FFT's.
        linkSynth(ChannelType::Frequencies, FFT::FrequencyOutput, iFFT::FrequencyInput);
        linkSynth(ChannelType::Magnitudes, FFT::MagnitudeOutput, iFFT::MagnitudeInput);
    }
    // Only the first output of the wanted kind is linked, because of the early return. The FFT's
    // output is used when the module has no output of that kind.
    void linkSynth(ChannelType kind, std::uint16_t fftOutput, std::uint16_t synthInput) {
        const auto& outputs = module.getOutputChannels();
        for (std::size_t c = 0; c < outputs.size(); ++c) {
            if (outputs[c].type != kind) continue;
            spectral.graph.link(module, static_cast<std::uint16_t>(c), synth, synthInput);
            return;
        }
        spectral.graph.link(fft, fftOutput, synth, synthInput);
    }
    void playOrdinarySignal(int length) {
        std::vector<float> samples(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
            samples[static_cast<std::size_t>(i)] =
                static_cast<float>(0.4 * std::sin(0.05 * i + 1e-5 * i * i) + 0.2 * std::sin(0.31 * i));
        source.play(0, samples, 0.0f);
    }
    // It returns the iFFT samples of all the blocks run.
    std::vector<float> run(int blocks) { return spectral.runSamples(synth, blocks); }
};

TEST(SpectralTransforms, ABlockNeitherAllocatesNorLocks) {
    expectBlocksNeitherAllocateNorLock<TransformRig>(transforms());
}

TEST(SpectralTransforms, SilenceAndOrdinarySignalsGiveFiniteOut) {
    for (const TransformKind& kind : transforms()) {
        for (const Settings& s : settings) {
            SCOPED_TRACE(::testing::Message() << kind.name << " " << s.block << "/" << s.fftSize << "/" << s.overlap);
            TransformRig rig(kind, s);
            // Sixteen blocks run before any script is given to the source.
            for (float y : rig.run(16)) ASSERT_TRUE(std::isfinite(y));
            rig.playOrdinarySignal(s.block * 64);
            for (float y : rig.run(24)) ASSERT_TRUE(std::isfinite(y));
        }
    }
}

TEST(SpectralTransforms, ExtremeInputNeverLeavesNaNOrInfinityBehind) {
    const float extremes[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3e38f};
    for (const TransformKind& kind : transforms()) {
        for (float extreme : extremes) {
            const Settings s = settings[0];
            TransformRig rig(kind, s);
            // The source holds the extreme for 24 blocks, then plays the ordinary signal for 24
            // more, and only the last eight blocks are checked.
            rig.source.hold(0, extreme);
            rig.run(24);
            rig.playOrdinarySignal(s.block * 64);
            rig.run(24);
            for (float y : rig.run(8)) ASSERT_TRUE(std::isfinite(y)) << kind.name << " after " << extreme;
        }
    }
}

}  // namespace
}  // namespace sarnox
