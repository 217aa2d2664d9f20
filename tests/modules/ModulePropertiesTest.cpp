// Properties every signal module of this folder keeps: no allocation or lock in a block, recovery from
// non-finite input, and (where no state is kept per block) one long block equal to four short ones.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "engine/SharedZeroRow.h"
#include "io/audiofile/AudioFileLooper.h"
#include "io/audiofile/BasicAudioFilePlayer.h"
#include "io/audiofile/CheapoSampler.h"
#include "io/devices/RewireDevice.h"
#include "io/devices/RewireManager.h"
#include "midi/GizmolMIDIToFreqAmp.h"
#include "midi/MIDIToValue.h"
#include "midi/MidiParticleArpegiator.h"
#include "midi/MidiSequencer.h"
#include "modules/AudioBuffer.h"
#include "modules/AudioFileGranulator.h"
#include "modules/BasicAudioBuffer.h"
#include "modules/BufferGranulator.h"
#include "io/audiofile/AudioFileStreamer.h"
#include "modules/ADSREnvelope.h"
#include "modules/Accum.h"
#include "modules/AllpassFilter.h"
#include "modules/AudioMonitor.h"
#include "modules/AudioSwitcher.h"
#include "modules/BasicADSREnvelope.h"
#include "modules/BasicExpEnvelope.h"
#include "modules/BasicFilter.h"
#include "modules/BinaryLogicOperator.h"
#include "modules/BinaryOperator.h"
#include "modules/Change.h"
#include "modules/Clip.h"
#include "modules/CombFilter.h"
#include "modules/Constant.h"
#include "modules/Counter.h"
#include "modules/CrossFader.h"
#include "modules/CrossoverFilter.h"
#include "modules/Deconcrisseur.h"
#include "modules/DelayLine.h"
#include "modules/EnvelopeFollower.h"
#include "modules/ExpEnvelope.h"
#include "modules/FIR.h"
#include "modules/Filter.h"
#include "modules/FrequencyLogicGate.h"
#include "modules/FrequencyVariable.h"
#include "modules/Gain.h"
#include "modules/GizmolComment.h"
#include "modules/GizmolFunction.h"
#include "modules/GizmolRandom.h"
#include "modules/GizmolRecursiveFunction.h"
#include "modules/GizmolValueList.h"
#include "modules/LogicGate.h"
#include "modules/MagnitudeLogicGate.h"
#include "modules/MagnitudeVariable.h"
#include "modules/Mixer.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/MoogVCF.h"
#include "modules/Pan.h"
#include "modules/ParameterModulator.h"
#include "modules/SampleAndHold.h"
#include "modules/StereoSqueezer.h"
#include "modules/SyncExtractor.h"
#include "modules/TimeDomainConvolver.h"
#include "modules/ToneGenerator.h"
#include "modules/Trigger.h"
#include "modules/TriggerClock.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"
#include "modules/UnaryOperator.h"
#include "modules/UnitConverter.h"
#include "modules/Variable.h"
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
#include "modules/fft/FftToMidi.h"
#include "modules/fft/iFFT.h"
#include "platform/Random.h"
#include "support/RealtimeCheck.h"
#include "support/TestMixerControls.h"

namespace sarnox {
namespace {

using test::maker;
using test::ScriptedSource;
using test::TestGraph;

struct ModuleKind {
    std::string name;
    std::function<std::unique_ptr<Gizmol>()> make;
    bool blockRateState;  ///< reads a control once per block or ramps per block
    bool spectral = false;  ///< outputs frames, whose count per block differs between block sizes
    /// Holds an input value taken at a trigger edge until the next edge, by design an infinite
    /// one too, so the recovery from extreme input is left to its own tests.
    bool holdsSampledInput = false;
};

/// A mixer device module for a two-channel device of the in-tree test mixer library (the host is
/// started once, on first use).
std::unique_ptr<Gizmol> makeMixerDevice() {
    static test::TestMixerControls controls;  // keeps the library loaded and scripted
    RewireManager& host = RewireManager::instance();
    if (!host.opened()) {
        controls.reset();
        controls.addDevice("Rack", 2);
        controls.addBus(0, "Main", 16);
        host.setLibraryFolder(test::testMixerFolder());
        host.setExitSleep(std::chrono::milliseconds(0));
        host.start();
    }
    return std::make_unique<RewireDevice>("Rack", 0, host.deviceInfo(0));
}

/// An editor without a window, for modules that work only while they have an editor.
class WindowlessEditor : public GizmolGUI {
public:
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
};

/// A clock 10 ms further on at every reading: the particle arpeggiator steps every few blocks.
double quickClock() {
    static double now = 0.0;
    return now += 0.01;
}

/// The particle arpeggiator with an editor, so that its blocks run simulation steps.
std::unique_ptr<Gizmol> makeSteppingParticleArpegiator() {
    auto module = std::make_unique<MidiParticleArpegiator>(&quickClock, &Random::next);
    module->setParameterFloat(MidiParticleArpegiator::FlowParameter, 100.0f);
    module->setGui(std::make_unique<WindowlessEditor>());
    return module;
}

/// A module with its parameter 0 set to a value (and applied by init()).
template <typename Module>
std::function<std::unique_ptr<Gizmol>()> makerWith(float parameterZero) {
    return [parameterZero] {
        auto module = std::make_unique<Module>();
        module->setParameterFloat(0, parameterZero);
        return module;
    };
}

std::vector<ModuleKind> kinds() {
    return {
        {"ToneGenerator", maker<ToneGenerator>(), false},
        {"BandLimitedSaw",
         [] {
             auto module = std::make_unique<ToneGenerator>();
             module->setParameterFloat(ToneGenerator::WaveTypeParameter, 2.0f);
             return module;
         },
         false},
        {"GizmolRandom", maker<GizmolRandom>(), true},
        {"BasicFilter", maker<BasicFilter>(), false},
        {"Filter", maker<Filter>(), true},
        {"MoogVCF", maker<MoogVCF>(), false},
        {"Gain", maker<Gain>(), true},
        {"Pan", maker<Pan>(), false},
        {"CrossFader", maker<CrossFader>(), false},
        {"Mixer", maker<Mixer>(), true},
        {"Constant",
         [] {
             auto module = std::make_unique<Constant>();
             module->setParameterFloat(Constant::ValueParameter, 1.5f);
             return module;
         },
         false},
        {"ValueList",
         [] {
             auto module = std::make_unique<GizmolValueList>();
             module->setParameterString(GizmolValueList::ValuesParameter, "1;-2;3.5");
             return module;
         },
         false},
        // Comb, allpass, crossover and FIR filters; delay line and convolver; reducer and squeezer
        {"CombFilter", maker<CombFilter>(), false},
        {"AllpassFilter", maker<AllpassFilter>(), false},
        {"CrossoverFilter", maker<CrossoverFilter>(), false},
        {"CrossoverFilterFifthOrder",
         [] {
             auto module = std::make_unique<CrossoverFilter>();
             module->setParameterFloat(CrossoverFilter::CrossoverTypeParameter, 1.0f);
             return module;
         },
         true},
        {"FIR", maker<FIR>(), false},
        {"DelayLine", maker<DelayLine>(), false},
        {"DelayLineSixPointSpline",
         [] {
             auto module = std::make_unique<DelayLine>();
             module->setParameterFloat(DelayLine::InterpolationParameter, 5.0f);
             return module;
         },
         false},
        {"TimeDomainConvolver", maker<TimeDomainConvolver>(), true},
        {"Deconcrisseur",
         [] {
             auto module = std::make_unique<Deconcrisseur>();
             module->setParameterFloat(Deconcrisseur::SampleRateParameter, 0.9f);
             module->setParameterFloat(Deconcrisseur::BitDepthParameter, 0.5f);
             return module;
         },
         false},
        {"StereoSqueezer", maker<StereoSqueezer>(), false},
        // Operators, logic, change, variables and the unit converter
        {"BinaryOperator", maker<BinaryOperator>(), false},
        {"BinaryOperatorDivide", makerWith<BinaryOperator>(3.0f), false},
        {"BinaryOperatorPower", makerWith<BinaryOperator>(5.0f), false},
        {"UnaryOperator", maker<UnaryOperator>(), false},
        {"UnaryOperatorSqrt", makerWith<UnaryOperator>(7.0f), false},
        {"UnaryOperatorTanh", makerWith<UnaryOperator>(19.0f), false},
        {"BinaryLogicOperator", makerWith<BinaryLogicOperator>(2.0f), false},
        {"LogicGate", maker<LogicGate>(), false},
        {"FrequencyLogicGate", maker<FrequencyLogicGate>(), false, true},
        {"MagnitudeLogicGate", makerWith<MagnitudeLogicGate>(5.0f), false, true},
        {"Change", maker<Change>(), false},
        {"Variable", makerWith<Variable>(0.75f), false},
        {"FrequencyVariable", makerWith<FrequencyVariable>(440.0f), false, true},
        {"MagnitudeVariable", makerWith<MagnitudeVariable>(0.5f), false, true},
        {"UnitConverter", maker<UnitConverter>(), false},
        {"UnitConverterToNote", makerWith<UnitConverter>(7.0f), false},
        {"UnitConverterToDecibels", makerWith<UnitConverter>(5.0f), false},
        // FFT analysis and synthesis, resynthesizer, spectral to MIDI. No hop comes here, so they
        // only idle (zero frames, the ring); tests/modules/fft/FftPropertiesTest.cpp
        // runs them with the hop clock.
        {"FFT", maker<FFT>(), true, true},
        {"iFFT", maker<iFFT>(), true, true},
        {"SpectralResynthesizer", maker<SpectralResynthesizer>(), true, true},
        {"SpectralToMidi", maker<SpectralToMidi>(), true, true},
        // Envelopes and the envelope follower
        {"ADSREnvelope", maker<ADSREnvelope>(), false},
        {"BasicADSREnvelope", maker<BasicADSREnvelope>(), true},
        {"ExpEnvelope", maker<ExpEnvelope>(), false},
        {"BasicExpEnvelope", maker<BasicExpEnvelope>(), true},
        {"EnvelopeFollower", maker<EnvelopeFollower>(), false},
        // Accumulator, clip and sample-and-hold
        {"Accum", maker<Accum>(), false},
        {"AccumLooping",
         [] {
             auto module = std::make_unique<Accum>();
             module->setParameterFloat(Accum::OperationParameter, 1.0f);
             module->setParameterBool(Accum::LoopParameter, true);
             return module;
         },
         false},
        {"Clip", maker<Clip>(), false},
        {"SampleAndHold", maker<SampleAndHold>(), false, false, true},
        // Triggers, trigger clock, counter and sync extractor
        {"Trigger", maker<Trigger>(), false},
        {"TriggerClockActive", makerWith<TriggerClock>(1.0f), false},
        {"Counter", maker<Counter>(), true},
        {"SyncExtractor", maker<SyncExtractor>(), false},
        // Switcher, monitor, modulator and comment (the sinks' ticks are tested with the modules)
        {"AudioSwitcher", maker<AudioSwitcher>(), false},
        {"AudioMonitor", maker<AudioMonitor>(), false},
        {"ParameterModulator", maker<ParameterModulator>(), false},
        {"GizmolComment", maker<GizmolComment>(), false},
        // Formula modules
        {"Function", maker<GizmolFunction>(), false},
        {"FunctionOfEveryInput",
         [] {
             auto module = std::make_unique<GizmolFunction>();
             module->setParameterString(GizmolFunction::FormulaParameter, "sin(x)*y/(1+abs(z))");
             return module;
         },
         false},
        {"RecursiveFunction",
         [] {
             auto module = std::make_unique<GizmolRecursiveFunction>();
             module->setParameterString(GizmolRecursiveFunction::FormulaParameter,
                                        "x+prevR(1)*0.5-prevR(2)*0.25+prevY(3)*0.1-prevZ(4)");
             return module;
         },
         false},
        // Per-bin spectral transforms (their spectral inputs read zero frames here; with an FFT in
        // front in tests/modules/fft/FftPropertiesTest.cpp)
        {"SpectralFreeze", maker<SpectralFreeze>(), true, true},
        {"SpectralCrossFader", makerWith<SpectralCrossFader>(0.3f), false, true},
        {"SpectralSemitonizer", maker<SpectralSemitonizer>(), false, true},
        {"FrequencyBinaryOperatorDivide", makerWith<FrequencyBinaryOperator>(3.0f), false, true},
        {"MagBinaryOperatorMin", makerWith<MagBinaryOperator>(5.0f), false, true},
        {"FrequencyBreeder", makerWith<FrequencyBreeder>(0.25f), false, true},
        {"MagnitudeBreederCrazyGenetics",
         [] {
             auto module = std::make_unique<MagnitudeBreeder>();
             module->setParameterBool(SpectralBreeder::CrazyGeneticsParameter, true);
             return module;
         },
         true, true},
        {"FrequencyBufferCapture", makerWith<FrequencyBuffer>(1.0f), true, true},
        {"MagnitudeBufferPlayback", makerWith<MagnitudeBuffer>(2.0f), true, true},
        {"FrequencyGate", makerWith<FrequencyGate>(300.0f), true, true},
        {"MagnitudeGate", makerWith<MagnitudeGate>(0.2f), true, true},
        {"FrequencyInversion", maker<FrequencyInversion>(), false, true},
        {"PitchScaler", makerWith<FrequencyScaler>(1.5f), false, true},
        {"MagnitudeScaler", makerWith<MagnitudeScaler>(0.5f), false, true},
        {"FrequencyShifter", makerWith<FrequencyShifter>(-0.3f), false, true},
        {"MagnitudeShifter", makerWith<MagnitudeShifter>(0.7f), false, true},
        {"FrequencyStretcher", makerWith<FrequencyStretcher>(0.3f), false, true},
        {"MagnitudeStretcher", makerWith<MagnitudeStretcher>(0.0f), false, true},
        // MIDI note extractor and MIDI to value (no MIDI comes here; tests/midi feeds them events)
        {"MIDINoteExtractor", maker<GizmolMIDIToFreqAmp>(), false},
        {"MIDIToValue", maker<MIDIToValue>(), false},
        // Step sequencer: MIDI out only, prepared in its tempo-source tick
        {"MidiSequencer", maker<MidiSequencer>(), true},
        // Particle arpeggiator: MIDI out only; it steps its particles per block while it has an editor
        {"MidiParticleArpegiator", maker<MidiParticleArpegiator>(), true},
        {"MidiParticleArpegiatorStepping", makeSteppingParticleArpegiator, true},
        // Mixer device: renders per block from the test mixer library (tests/io/devices links and drives it)
        {"RewireDevice", makeMixerDevice, true},
        // Pooled-file player, looper and sampler (no file chosen here; tests/io/audiofile plays files)
        {"BasicAudioFilePlayer", maker<BasicAudioFilePlayer>(), false},
        {"AudioFileLooper", maker<AudioFileLooper>(), true},
        {"RuvuvevSampler", maker<CheapoSampler>(), true},
        // Granulators and audio buffers (the rings and buffers keep what they recorded by design; the
        // file granulator plays silence without a pooled file)
        {"AudioFileGranulator", maker<AudioFileGranulator>(), true},
        {"BufferGranulator", maker<BufferGranulator>(), true, false, true},
        {"AudioBufferCapture", makerWith<AudioBuffer>(1.0f), true, false, true},
        {"AudioBufferPlayback", makerWith<AudioBuffer>(2.0f), true, false, true},
        {"BasicAudioBuffer", maker<BasicAudioBuffer>(), false, false, true},
        // Audio file streamer, playing a file from disk (the recorder has no outputs: tests/io covers it)
        {"AudioFileStreamer", maker<AudioFileStreamer>(), true},
        {"AudioFileStreamerPlaying",
         [] {
             static test::TempDir folder;
             const std::string path = folder.file("streamed.wav");
             test::writeRampFile(path, 50000, 2);
             auto module = std::make_unique<AudioFileStreamer>();
             module->setParameterString(AudioFileStreamer::AudioFileParameter, path);
             return module;
         },
         true},
    };
}

/// A module with every sample input fed by its own scripted output (spectral inputs stay unlinked).
struct PropertyRig {
    TestGraph graph;
    ScriptedSource* source = nullptr;
    Gizmol* module = nullptr;

    PropertyRig(const ModuleKind& kind, int blockSize) : graph(blockSize) {
        Gizmol& made = graph.adopt(kind.make());
        module = &made;
        const int inputs = static_cast<int>(made.getInputChannels().size());
        source = &graph.add<ScriptedSource>(inputs > 0 ? inputs : 1);
        for (int k = 0; k < inputs; ++k) {
            if (made.getInputChannels()[k].type != ChannelType::Samples) continue;
            graph.link(*source, static_cast<std::uint16_t>(k), made, static_cast<std::uint16_t>(k));
        }
    }
    /// Input k plays a signal of its own: a slow wave well inside every module's range, with
    /// an occasional exact 1.0 for the trigger inputs.
    void playOrdinarySignals(int length) {
        for (std::size_t k = 0; k < module->getInputChannels().size(); ++k) {
            std::vector<float> samples(length);
            for (int i = 0; i < length; ++i) {
                samples[i] = static_cast<float>(0.4 + 0.3 * std::sin(0.01 * (i + 1) * (k + 1)));
                if (k == 0) samples[i] = static_cast<float>(300.0 + 200.0 * std::sin(0.003 * i));
                if (i % 37 == 5) samples[i] = 1.0f;
            }
            source->play(static_cast<int>(k), samples, samples.back());
        }
    }
    void holdEverywhere(float value) {
        for (std::size_t k = 0; k < module->getInputChannels().size(); ++k) source->hold(static_cast<int>(k), value);
    }
};

TEST(SignalModules, ABlockNeitherAllocatesNorLocks) {
    for (const ModuleKind& kind : kinds()) {
        PropertyRig rig(kind, 64);
        rig.playOrdinarySignals(64 * 8);
        test::render(rig.graph, *rig.module, 1);  // first block outside the watch
        test::RealtimeWatch watch;
        test::render(rig.graph, *rig.module, 6);
        EXPECT_EQ(watch.allocations(), 0u) << kind.name;
        EXPECT_EQ(watch.lockCalls(), 0u) << kind.name;
        watch.reset();
    }
}

TEST(SignalModules, SilenceInGivesFiniteOut) {
    for (const ModuleKind& kind : kinds()) {
        PropertyRig rig(kind, 64);
        const auto out = test::render(rig.graph, *rig.module, 4);
        for (const auto& channel : out)
            for (float y : channel) ASSERT_TRUE(std::isfinite(y)) << kind.name;
    }
}

TEST(SignalModules, ExtremeInputNeverLeavesNaNOrInfinityBehind) {
    const float extremes[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3e38f};
    for (const ModuleKind& kind : kinds()) {
        if (kind.holdsSampledInput) continue;
        for (float extreme : extremes) {
            PropertyRig rig(kind, 64);
            rig.holdEverywhere(extreme);
            test::render(rig.graph, *rig.module, 3);
            rig.playOrdinarySignals(64 * 4);
            test::render(rig.graph, *rig.module, 1);  // one block to settle the per-block controls
            const auto out = test::render(rig.graph, *rig.module, 3);
            for (const auto& channel : out)
                for (float y : channel) ASSERT_TRUE(std::isfinite(y)) << kind.name << " after " << extreme;
        }
    }
}

TEST(SignalModules, OneLongBlockEqualsFourShortOnes) {
    for (const ModuleKind& kind : kinds()) {
        if (kind.blockRateState || kind.spectral) continue;  // reads controls once per block, ramps, or frames
        std::vector<std::vector<float>> outputs[2];
        const int sizes[2] = {256, 64};
        for (int run = 0; run < 2; ++run) {
            PropertyRig rig(kind, sizes[run]);
            rig.playOrdinarySignals(1024);
            Random::seed(99);
            outputs[run] = test::render(rig.graph, *rig.module, 1024 / sizes[run]);
        }
        EXPECT_EQ(outputs[0], outputs[1]) << kind.name;
    }
}

TEST(SignalModules, ParameterChangesNotifiedInABlockNeitherAllocateNorLock) {
    // A modulator or a MIDI-to-parameter module changes parameters on the processing thread: every
    // reaction that renames, parses or locks waits for the GUI thread.
    for (const ModuleKind& kind : kinds()) {
        PropertyRig rig(kind, 64);
        rig.playOrdinarySignals(64 * 8);
        test::render(rig.graph, *rig.module, 1);
        std::vector<Parameter*> parameters;
        rig.module->getParameters(parameters);
        test::RealtimeWatch watch;
        for (int round = 0; round < 2; ++round) {
            BlockLockGuard guard;
            ASSERT_TRUE(guard.ownsLock());
            for (Parameter* parameter : parameters) {
                const int id = parameter->getId();
                if (id < 0) continue;
                if (parameter->getType() == ParameterType::String) {
                    test::AllowRealtimeViolations copyingTheText;
                    rig.module->setParameterString(id, round == 0 ? "2;0.5" : "");
                } else if (parameter->getType() == ParameterType::Boolean) {
                    rig.module->setParameterBool(id, round == 0);
                } else {
                    const float share = round == 0 ? 0.3f : 0.0f;
                    const float value = parameter->getMin() + share * (parameter->getMax() - parameter->getMin());
                    rig.module->setParameterFloat(id, value);
                }
                rig.module->notifyParameterChanged(id);
            }
        }
        test::render(rig.graph, *rig.module, 2);
        EXPECT_EQ(watch.allocations(), 0u) << kind.name;
        EXPECT_EQ(watch.lockCalls(), 0u) << kind.name;
        watch.reset();
        GuiIdleGenerator::instance().idle();  // the handed-over work runs on this (the GUI) thread
    }
}

TEST(SignalModules, UnlinkedInputsReadZerosAndNoModuleWritesThem) {
    // Unlinked sample inputs of every module read one shared row of zeros (mapped read-only: a
    // module writing into its inputs faults on it here).
    const std::shared_ptr<const SharedZeroRow> zeros = SharedZeroRow::acquire(64);
    ASSERT_NE(zeros, nullptr);
    for (const ModuleKind& kind : kinds()) {
        TestGraph graph(64);
        Gizmol& module = graph.adopt(kind.make());
        for (std::uint32_t i = 0; i < module.getChannelCounts().sampleIn; ++i)
            if (!module.writesOwnSampleInputs()) EXPECT_EQ(module.getSampleInputs()[i], zeros->row()) << kind.name;
        test::render(graph, module, 4);
        for (std::size_t i = 0; i < zeros->size(); ++i) ASSERT_EQ(zeros->row()[i], 0.0f) << kind.name;
    }
}

}  // namespace
}  // namespace sarnox
