// Micro-benchmarks of the signal kernels and of one block of the reference layout (Google Benchmark).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <cstdlib>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchEnvironment.h"
#include "OfflineSink.h"
#include "ReferenceLayout.h"
#include "ResultOutput.h"
#include "SinkPulls.h"
#include "engine/BandLimitedTables.h"
#include "engine/BoardLayout.h"
#include "engine/DspTables.h"
#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/StaticDSP.h"
#include "midi/BlockSlice.h"
#include "midi/GizmolMIDIToFreqAmp.h"
#include "midi/MIDIToValue.h"
#include "io/audiofile/AudioFileStreamer.h"
#include "midi/MidiSequencer.h"
#include "modules/AccumKernel.h"
#include "modules/AdsrKernel.h"
#include "modules/AllpassFilterKernel.h"
#include "modules/AudioMonitor.h"
#include "modules/AudioSwitcher.h"
#include "modules/BandLimitedOscillatorKernel.h"
#include "modules/BinaryOperatorKernel.h"
#include "modules/BiquadKernel.h"
#include "modules/ChangeKernel.h"
#include "modules/ClipKernel.h"
#include "modules/CombFilterKernel.h"
#include "modules/Constant.h"
#include "modules/CounterKernel.h"
#include "modules/DelayLineKernel.h"
#include "modules/DspConstants.h"
#include "modules/EnvelopeFollowerKernel.h"
#include "modules/ExpEnvelopeKernel.h"
#include "modules/FifthOrderCrossoverKernel.h"
#include "modules/FirstOrderCrossoverKernel.h"
#include "modules/FirstOrderFilterKernel.h"
#include "modules/Gain.h"
#include "modules/GizmolRecursiveFunction.h"
#include "modules/HilbertFirKernel.h"
#include "modules/LadderFilterKernel.h"
#include "modules/LogicOperatorKernel.h"
#include "modules/MixerKernel.h"
#include "modules/ParameterModulator.h"
#include "modules/RingDelay.h"
#include "modules/SampleAndHoldKernel.h"
#include "modules/SampleRateBitReducerKernel.h"
#include "modules/StereoWidthKernel.h"
#include "modules/TableOscillatorKernel.h"
#include "modules/TimeDomainConvolverKernel.h"
#include "modules/TriggerClockKernel.h"
#include "modules/UnaryOperatorKernel.h"
#include "modules/UnitConverterKernel.h"
#include "modules/fft/OscillatorBankKernel.h"
#include "modules/fft/OverlapAddRing.h"
#include "modules/fft/PhaseVocoderAnalysisKernel.h"
#include "modules/fft/PhaseVocoderSynthesisKernel.h"
#include "platform/Formula.h"
#include "platform/WideLanes.h"

namespace {

using namespace sarnox;

// One block length for every kernel here. main also hands it to the bench environment as the
// engine's block size.
constexpr int block = 256;

// A whole block holding one value, for inputs held steady.
std::vector<float> constantBlock(float value) { return std::vector<float>(block, value); }

std::vector<float> noiseBlock() {
    std::vector<float> samples(block);
    // A fixed seed of 1, so every call returns the same 256 samples. Inputs built from two calls,
    // such as a left and a right row, are therefore equal.
    std::uint32_t state = 1;
    for (float& s : samples) {
        // A linear congruential step; the 32-bit unsigned wrap does the modulo.
        state = state * 1664525u + 1013904223u;
        // Shifting right by 8 keeps the top 24 bits, 0 to 16777215. Dividing by 8388608 gives 0 up
        // to just under 2, and subtracting 1 gives [-1, 1).
        s = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
    return samples;
}

void BM_TableOscillatorSine(benchmark::State& state) {
    TableOscillatorKernel kernel;
    // The two zero rows stand for the unlinked third and fourth inputs, which are the same for
    // every sample.
    auto frequency = constantBlock(440.0f), amplitude = constantBlock(1.0f), zeros = constantBlock(0.0f);
    std::vector<float> out(block);
    for (auto _ : state) {
        kernel.process(smallWavetables[WaveSine], frequency.data(), amplitude.data(), zeros.data(), zeros.data(),
                       out.data(), block, smallWavetableStepsPerHz);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_TableOscillatorSine);

void BM_TableOscillatorSineSteady(benchmark::State& state) {
    TableOscillatorKernel kernel;
    auto amplitude = constantBlock(1.0f);
    std::vector<float> out(block);
    for (auto _ : state) {
        // The steady path takes the frequency as one number, not a row; the oscillator is the same
        // 440 Hz sine as in the benchmark above.
        kernel.processSteady(smallWavetables[WaveSine], 440.0f, amplitude.data(), true, 0.0f, out.data(), block,
                             smallWavetableStepsPerHz);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_TableOscillatorSineSteady);

// 64 steady sine oscillators of one block side by side, in lanes of the width asked for (4: SSE2,
// 8: AVX2 where the processor has it); items are oscillator samples.
void BM_TableOscillatorsSideBySide(benchmark::State& state) {
    // Width 4 runs on any machine. Width 8 needs AVX2 and is skipped where WideLanes reports none.
    const int width = static_cast<int>(state.range(0));
    if (width == 8 && !WideLanes::available()) {
        state.SkipWithError("no AVX2 here");
        return;
    }
    constexpr int count = 64;
    std::vector<TableOscillatorKernel> kernels(count);
    std::vector<std::vector<float>> outputs(count, std::vector<float>(block));
    std::vector<TableOscillatorKernel::SteadyLane> lanes(count);
    for (int k = 0; k < count; ++k) {
        // Each lane gets its own frequency, 220 Hz up to 283 Hz. steadyStep writes that lane's
        // step and offset.
        TableOscillatorKernel::steadyStep(220.0f + k, 0.0f, smallWavetableStepsPerHz, lanes[k].step, lanes[k].offset);
        lanes[k].kernel = &kernels[k];
        lanes[k].table = smallWavetables[WaveSine];
        lanes[k].gain = 1.0f;
        lanes[k].output = outputs[k].data();
    }
    for (auto _ : state) {
        // 64 divides by both widths, so a pass makes 16 calls of four lanes or 8 calls of eight
        // lanes. No lane is left over.
        for (int k = 0; k < count; k += width) {
            if (width == 8) TableOscillatorKernel::runEightSideBySide(&lanes[k], block);
            else TableOscillatorKernel::runFourSideBySide(&lanes[k], block);
        }
        benchmark::DoNotOptimize(outputs[0].data());
    }
    // Items count every oscillator's samples: 64 × 256 per iteration.
    state.SetItemsProcessed(state.iterations() * block * count);
}
BENCHMARK(BM_TableOscillatorsSideBySide)->Arg(4)->Arg(8);

void BM_BandLimitedSaw(benchmark::State& state) {
    // The tables are built before the timed loop, so their cost is not measured.
    buildBandLimitedTables();
    const BandLimitedTableSet* set = bandLimitedTableSet(2);
    const DspConstants constants = DspConstants::fromStaticDSP();
    double phase = 0.0;
    auto frequency = constantBlock(440.0f), amplitude = constantBlock(1.0f), zeros = constantBlock(0.0f);
    std::vector<float> out(block);
    for (auto _ : state) {
        BandLimitedOscillatorKernel::process(set->tables, phase, frequency.data(), amplitude.data(), zeros.data(),
                                             zeros.data(), out.data(), block, constants);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_BandLimitedSaw);

void BM_FirstOrderFilter(benchmark::State& state) {
    // The argument, 0 to 5, is cast straight to the filter type.
    const auto type = static_cast<FirstOrderFilterKernel::Type>(state.range(0));
    FirstOrderFilterKernel kernel;
    const DspConstants constants = DspConstants::fromStaticDSP();
    auto input = noiseBlock(), cutoff = constantBlock(1000.0f);
    std::vector<float> out(block);
    for (auto _ : state) {
        // The last argument is a quarter of the sample rate that the constants carry.
        kernel.process(type, input.data(), cutoff.data(), out.data(), block, constants, constants.sampleRateF * 0.25f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_FirstOrderFilter)->DenseRange(0, 5);

void BM_FirstOrderFilterSteady(benchmark::State& state) {
    FirstOrderFilterKernel kernel;
    // Here the index is mapped through typeFromIndex rather than cast, as the steady path's caller
    // does.
    const auto type = FirstOrderFilterKernel::typeFromIndex(static_cast<int>(state.range(0)));
    auto input = noiseBlock();
    std::vector<float> out(block);
    // Fixed at 44100 Hz. The 11025 below is a quarter of it, matching the argument of the
    // non-steady benchmark.
    const DspConstants constants = DspConstants::forSampleRate(44100);
    for (auto _ : state) {
        kernel.processSteady(type, input.data(), 1000.0f, out.data(), block, constants, 11025.0f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_FirstOrderFilterSteady)->DenseRange(0, 5);

// 64 steady one-pole low-passes of one block side by side, at most the width asked for at a time
// (4: SSE2 registers, 8: two filters to an AVX2 register where the processor has it); items are
// filter samples.
void BM_OnePolesSideBySide(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    if (width == 8 && !WideLanes::available()) {
        state.SkipWithError("no AVX2 here");
        return;
    }
    // Wide registers are allowed only for the width-8 run. They are allowed again after the loop,
    // so benchmarks that run later are not held to four lanes.
    WideLanes::allow(width == 8);
    constexpr int count = 64;
    const DspConstants constants = DspConstants::forSampleRate(44100);
    const auto input = noiseBlock();
    std::vector<FirstOrderFilterKernel> kernels(count);
    std::vector<std::vector<float>> outputs(count, std::vector<float>(block));
    std::vector<FirstOrderFilterKernel::PoleLane> lanes(count);
    for (int k = 0; k < count; ++k) {
        // Each filter has its own cutoff, 1000 Hz up to 1063 Hz, and its coefficients are worked
        // out once before timing.
        FirstOrderFilterKernel::steadyPole(FirstOrderFilterKernel::Type::onePoleLowPass, 1000.0f + k, constants,
                                           lanes[k].a, lanes[k].b);
        lanes[k].kernel = &kernels[k];
        lanes[k].input = input.data();
        lanes[k].output = outputs[k].data();
    }
    for (auto _ : state) {
        // Every group reads the same noise row and writes its own output rows.
        for (int k = 0; k < count; k += width) FirstOrderFilterKernel::runPolesSideBySide(&lanes[k], width, block);
        benchmark::DoNotOptimize(outputs[0].data());
    }
    WideLanes::allow(true);
    state.SetItemsProcessed(state.iterations() * block * count);
}
BENCHMARK(BM_OnePolesSideBySide)->Arg(4)->Arg(8);

void BM_Biquad(benchmark::State& state) {
    BiquadKernel kernel;
    auto input = noiseBlock();
    std::vector<float> out(block);
    for (auto _ : state) {
        // The coefficients are recomputed every block, so their cost is part of each iteration.
        kernel.computeCoefficients(BiquadKernel::Type::lowPass, -12.0, 1000.0, 1.0, StaticDSP::twoPi,
                                   StaticDSP::sampleRateF);
        kernel.process(input.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Biquad);

void BM_Ladder(benchmark::State& state) {
    LadderFilterKernel kernel;
    // Parameters are set once; only the sample loop is timed.
    kernel.setParameters(0.58f, 2.0f, false);
    auto input = noiseBlock();
    std::vector<float> out(block);
    for (auto _ : state) {
        kernel.process(input.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Ladder);

void BM_Mixer(benchmark::State& state) {
    MixerKernel kernel;
    MixerKernel::Settings settings;
    // Every channel is at half volume, with its pan from an angle of 0.1 per channel index.
    for (int c = 0; c < MixerKernel::channelCount; ++c) {
        settings.volume[c] = 0.5f;
        const PanLaw law = PanLaw::forAngle(0.1f * c);
        settings.panLeft[c] = law.left;
        settings.panRight[c] = law.right;
    }
    settings.masterVolume = 1.0f;
    // Every channel holds the same noise block.
    std::vector<std::vector<float>> inputs(MixerKernel::channelCount, noiseBlock());
    const float* in[MixerKernel::channelCount];
    for (int c = 0; c < MixerKernel::channelCount; ++c) in[c] = inputs[c].data();
    std::vector<float> left(block), right(block);
    for (auto _ : state) {
        // Called every block before process, with a ramp step of 1/256.
        kernel.beginBlock(settings, 1.0f / block);
        kernel.process(in, settings, left.data(), right.data(), block);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Mixer);

// --- Comb, allpass, crossover and FIR filters; delay line and convolver; reducer and squeezer

void BM_Comb(benchmark::State& state) {
    CombFilterKernel kernel;
    // Prepared for 44100 Hz before the first block.
    kernel.prepare(44100);
    auto input = noiseBlock(), delayMs = constantBlock(25.0f);
    std::vector<float> out(block);
    for (auto _ : state) {
        // A 25 ms delay is held for every sample. The two trailing gains are the same on every
        // call.
        kernel.process(input.data(), delayMs.data(), out.data(), block, 0.8f, 0.3f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Comb);

void BM_Allpass(benchmark::State& state) {
    AllpassFilterKernel kernel;
    kernel.prepare(44100);
    auto input = noiseBlock(), delayMs = constantBlock(5.0f);
    std::vector<float> out(block);
    for (auto _ : state) {
        kernel.process(input.data(), delayMs.data(), out.data(), block, 0.5f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Allpass);

void BM_FirstOrderCrossover(benchmark::State& state) {
    FirstOrderCrossoverKernel kernel;
    // Started and then run with the same sample period, 1/44100 s.
    kernel.start(1.0f / 44100.0f);
    auto input = noiseBlock(), frequency = constantBlock(1000.0f);
    std::vector<float> low(block), high(block);
    for (auto _ : state) {
        kernel.process(input.data(), frequency.data(), low.data(), high.data(), block, 1.0f / 44100.0f);
        benchmark::DoNotOptimize(low.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_FirstOrderCrossover);

/// The fifth-order crossover; the argument 1 moves the frequency every block (coefficients each time).
void BM_FifthOrderCrossover(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    FifthOrderCrossoverKernel kernel;
    kernel.start(44100.0f);
    auto input = noiseBlock();
    std::vector<float> low(block), high(block);
    float frequency = 1000.0f;
    for (auto _ : state) {
        // With argument 1 the frequency alternates between 1000 Hz and 1001 Hz, so every block
        // sees a change.
        if (moving) frequency = frequency == 1000.0f ? 1001.0f : 1000.0f;
        kernel.process(input.data(), frequency, low.data(), high.data(), block, 44100.0f);
        benchmark::DoNotOptimize(low.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_FifthOrderCrossover)->Arg(0)->Arg(1);

void BM_HilbertFir(benchmark::State& state) {
    HilbertFirKernel kernel;
    // Reset once; the state then carries over from block to block.
    kernel.reset();
    auto input = noiseBlock();
    std::vector<float> out(block);
    for (auto _ : state) {
        kernel.process(input.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_HilbertFir);

/// The delay line per interpolation kind with a per-sample length; the unlinked length is benchmarked as kind 6.
void BM_DelayLine(benchmark::State& state) {
    // The extra index, equal to interpolationCount, marks the run with no per-sample length. The
    // DenseRange below includes it.
    const bool unlinked = state.range(0) == DelayLineKernel::interpolationCount;
    // The same mapping is applied to the extra index, so that run keeps whatever kind
    // interpolationFromIndex gives for it.
    const auto kind = DelayLineKernel::interpolationFromIndex(static_cast<int>(state.range(0)));
    RingDelay ring;
    // The ring is sized once, to the kernel's own request, before timing.
    ring.setSize(DelayLineKernel::ringRequest);
    auto input = noiseBlock();
    std::vector<float> lengths(block);
    // Lengths rise from 1000 to 1094.35 samples (0.37 × 255 = 94.35), so the read point moves
    // every sample.
    for (int i = 0; i < block; ++i) lengths[i] = 1000.0f + 0.37f * static_cast<float>(i);
    // A null row makes the kernel use the fixed length argument, 0.0, instead of per-sample
    // lengths.
    const float* perSample = unlinked ? nullptr : lengths.data();
    std::vector<float> out(block);
    for (auto _ : state) {
        DelayLineKernel::process(ring, kind, input.data(), perSample, 0.0f, out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_DelayLine)->DenseRange(0, DelayLineKernel::interpolationCount);

// Step sequencer: rendering a pattern (16 channels, 32 steps, a note-on or rest
// on every third note of every step: the walk and the event list at their
// busiest), and the blocks of a sequencer playing one-step patterns at top
// tempo, so that a boundary and a render fall in most blocks.
void fillSequencerBank(MidiSequencer& sequencer) {
    for (int pattern = 0; pattern < MidiSequencer::channelCount; ++pattern) {
        for (int step = 0; step < MidiSequencer::maxSteps; ++step) {
            // Notes 0, 3, 6 and so on in every step of every pattern. Even steps get velocity 100
            // and odd steps get 0.
            for (int note = 0; note < MidiSequencer::noteCount; note += 3)
                sequencer.setStep(pattern, step, note, step % 2 ? 0 : 100);
        }
    }
}

void BM_StepSequencerRenderPattern(benchmark::State& state) {
    MidiSequencer sequencer;
    sequencer.init();
    fillSequencerBank(sequencer);
    for (auto _ : state) {
        // Renders from the full bank set up before timing; the event list is rebuilt on each call.
        sequencer.renderPattern(true);
        benchmark::DoNotOptimize(sequencer.getPatternEvents().data());
    }
    // The size of the last render's event list, reported as a counter.
    state.counters["events"] = static_cast<double>(sequencer.getPatternEvents().size());
}
BENCHMARK(BM_StepSequencerRenderPattern);

void BM_StepSequencerBlocks(benchmark::State& state) {
    MidiSequencer sequencer;
    sequencer.init();
    fillSequencerBank(sequencer);
    // Tempo 999 with one step, or 32 steps per pattern, as the argument gives.
    sequencer.setParameterFloat(MidiSequencer::BpmParameter, 999.0f);
    sequencer.setParameterFloat(MidiSequencer::StepsParameter, static_cast<float>(state.range(0)));
    sequencer.setParameterBool(MidiSequencer::PlayingParameter, true);
    // Playing takes effect only once it is notified after the value is set.
    sequencer.notifyParameterChanged(MidiSequencer::PlayingParameter);
    for (auto _ : state) {
        // The engine's block lock is held for the length of each tick.
        BlockLockGuard lock;
        sequencer.tick();
        benchmark::DoNotOptimize(sequencer.getBlockEvents().data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_StepSequencerBlocks)->Arg(1)->Arg(32);

// The streamer module playing a stereo file: a short one replays from memory
// (argument 0), a long one is read ahead by the streaming thread (argument 1).
void BM_AudioFileStreamerBlocks(benchmark::State& state) {
    const bool longFile = state.range(0) != 0;
    // The long file is 60 s, 2,646,000 frames. The short one is 20,000 frames.
    const long frames = longFile ? 44100L * 60 : 20000L;
    // mkdtemp fills in the X's with a new folder name. The pattern is skipped when that fails.
    char pattern[] = "/tmp/gizmol-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(pattern) + "/streamed.wav";
    {
        // 16-bit stereo WAV at 44100 Hz.
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<float> chunk(2 * 4096, 0.25f);
        // Writes in chunks of 4096 frames until at least the target is reached, so 20,000 rounds
        // up to 5 chunks, 20,480 frames. If sf_open fails, nothing is written.
        for (long written = 0; file && written < frames; written += 4096) sf_writef_float(file, chunk.data(), 4096);
        if (file) sf_close(file);
    }
    {
        // This inner scope destroys the player before the file and folder are removed below.
        AudioFileStreamer player;
        player.init();
        // The file is set and notified before playing is turned on.
        player.setParameterString(AudioFileStreamer::AudioFileParameter, path);
        player.notifyParameterChanged(AudioFileStreamer::AudioFileParameter);
        player.setParameterBool(AudioFileStreamer::PlayingParameter, true);
        player.notifyParameterChanged(AudioFileStreamer::PlayingParameter);
        std::vector<std::vector<float>> rows(AudioFileStreamer::outputCount, std::vector<float>(block));
        std::vector<float*> outputs;
        for (auto& row : rows) outputs.push_back(row.data());
        for (auto _ : state) {
            BlockLockGuard lock;
            // A null input pointer: the streamer takes no sample inputs and writes its output
            // rows.
            player.processSamples(nullptr, outputs.data(), block);
            benchmark::DoNotOptimize(outputs[0]);
        }
        state.SetItemsProcessed(state.iterations() * block);
    }
    std::remove(path.c_str());
    // Removes the folder once it is empty of the file.
    std::remove(pattern);
}
BENCHMARK(BM_AudioFileStreamerBlocks)->Arg(0)->Arg(1);

void BM_TimeDomainConvolver(benchmark::State& state) {
    auto a = noiseBlock(), b = noiseBlock();
    std::vector<float> out0(block), out1(block);
    for (auto _ : state) {
        // a and b hold the same samples, since noiseBlock always starts from the same seed.
        TimeDomainConvolverKernel::process(a.data(), b.data(), out0.data(), out1.data(), block);
        benchmark::DoNotOptimize(out0.data());
        benchmark::DoNotOptimize(out1.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_TimeDomainConvolver);

void BM_SampleRateBitReducer(benchmark::State& state) {
    SampleRateBitReducerKernel kernel;
    // Hold length and step count are set once, before timing.
    kernel.holdLength = 3;
    kernel.setSteps(64);
    auto left = noiseBlock(), right = noiseBlock();
    std::vector<float> out0(block), out1(block);
    for (auto _ : state) {
        kernel.process(left.data(), right.data(), out0.data(), out1.data(), block);
        benchmark::DoNotOptimize(out0.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_SampleRateBitReducer);

void BM_StereoWidth(benchmark::State& state) {
    auto left = noiseBlock(), right = noiseBlock();
    std::vector<float> out0(block), out1(block);
    for (auto _ : state) {
        // The width kernel is built from 0.4 every block, so its construction is timed as well.
        StereoWidthKernel::forWidth(0.4f).process(left.data(), right.data(), out0.data(), out1.data(), block);
        benchmark::DoNotOptimize(out0.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_StereoWidth);

// Operators, logic, change and unit conversions: one block per iteration, the argument picks the row.

void BM_BinaryOperator(benchmark::State& state) {
    // The argument is the operator index. The DenseRange covers every operator, and each run is
    // labelled with its name.
    const int op = static_cast<int>(state.range(0));
    auto a = noiseBlock(), b = constantBlock(0.5f);
    std::vector<float> out(block);
    for (auto _ : state) {
        BinaryOperatorKernel::process(op, a.data(), b.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(BinaryOperatorKernel::label(op));
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_BinaryOperator)->DenseRange(0, BinaryOperatorKernel::operatorCount - 1);

void BM_UnaryOperator(benchmark::State& state) {
    const int op = static_cast<int>(state.range(0));
    auto x = noiseBlock();
    std::vector<float> out(block);
    for (auto _ : state) {
        UnaryOperatorKernel::process(op, x.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(UnaryOperatorKernel::label(op));
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_UnaryOperator)->DenseRange(0, UnaryOperatorKernel::operatorCount - 1);

void BM_LogicGate(benchmark::State& state) {
    const int op = static_cast<int>(state.range(0));
    // a is compared against a row of zeros, picking from a row of 1s or a row of -1s.
    auto a = noiseBlock(), b = constantBlock(0.0f), yes = constantBlock(1.0f), no = constantBlock(-1.0f);
    std::vector<float> out(block);
    for (auto _ : state) {
        LogicOperatorKernel::select(op, a.data(), b.data(), yes.data(), no.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(LogicOperatorKernel::label(op));
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_LogicGate)->DenseRange(0, LogicOperatorKernel::operatorCount - 1);

void BM_SpectralLogicGate(benchmark::State& state) {
    // The frame length follows the FFT size of the engine settings that main's environment sets
    // up.
    const int frameLength = StaticDSP::fftSize / 2 + 2;
    std::vector<float> a(frameLength, 100.0f), b(frameLength, 200.0f), tf(frameLength), ff(frameLength),
        tm(frameLength), fm(frameLength), outF(frameLength), outM(frameLength);
    for (auto _ : state) {
        // a (100) is always less than b (200), so every pair takes the same branch.
        LogicOperatorKernel::selectPairs(LogicOperatorKernel::Less, a.data(), b.data(), tf.data(), ff.data(),
                                         tm.data(), fm.data(), outF.data(), outM.data(), frameLength);
        benchmark::DoNotOptimize(outF.data());
        benchmark::DoNotOptimize(outM.data());
    }
    state.SetItemsProcessed(state.iterations() * frameLength);
}
BENCHMARK(BM_SpectralLogicGate);

void BM_Change(benchmark::State& state) {
    ChangeKernel kernel;
    auto x = noiseBlock();
    std::vector<float> out(block);
    for (auto _ : state) {
        kernel.process(x.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Change);

void BM_UnitConverter(benchmark::State& state) {
    const int conversion = static_cast<int>(state.range(0));
    std::vector<float> x = noiseBlock();
    // The noise lies in [-1, 1), so the values run from 40 to just under 840.
    for (float& v : x) v = 440.0f + 400.0f * v;  // a range every conversion takes
    std::vector<float> out(block);
    for (auto _ : state) {
        // The last two arguments stay the same for every conversion.
        UnitConverterKernel::process(conversion, x.data(), out.data(), block, 44.1f, 1000.0f / 44100.0f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(UnitConverterKernel::label(conversion));
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_UnitConverter)->DenseRange(0, UnitConverterKernel::conversionCount - 1);

/// The function module's block loop: a plain sum, and a formula of library calls.
void BM_FormulaBlock(benchmark::State& state) {
    const char* text = state.range(0) == 0 ? "x+y+z" : "sin(x)*y/(1+abs(z))";
    FormulaError error;
    // compile returns null and fills the error when the formula does not compile; the run is then
    // skipped with its text.
    std::unique_ptr<Formula> formula = Formula::compile(text, error);
    if (!formula) {
        state.SkipWithError(error.text.c_str());
        return;
    }
    auto x = noiseBlock(), y = constantBlock(0.5f), z = constantBlock(0.25f);
    std::vector<float> out(block);
    for (auto _ : state) {
        formula->evaluateBlock(x.data(), y.data(), z.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(text);
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_FormulaBlock)->Arg(0)->Arg(1);

/// The recursive function module's sample loop: evaluation, history reads and the history shift.
void BM_RecursiveFunction(benchmark::State& state) {
    GizmolRecursiveFunction module;
    // The formula is set before init, which is the call that takes it up.
    module.setParameterString(GizmolRecursiveFunction::FormulaParameter, "x+prevR(1)*0.5-prevR(2)*0.25+prevX(4)");
    if (!module.init() || !module.isValid()) {
        state.SkipWithError("the recursive function module could not be initialised");
        return;
    }
    // Marks all three inputs linked, so the module reads the rows given below.
    for (std::uint16_t k = 0; k < 3; ++k) module.inputLinked(k);
    auto x = noiseBlock(), y = constantBlock(0.5f), z = constantBlock(0.25f);
    std::vector<float> out(block);
    float* inputs[] = {x.data(), y.data(), z.data()};
    float* outputs[] = {out.data()};
    for (auto _ : state) {
        BlockLockGuard lock;
        module.processSamples(inputs, outputs, block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_RecursiveFunction);

/// The gain module's block at a held gain: two rows in (0), or one row into both channels (1), as a
/// mono voice feeds it; items are stereo samples.
void BM_GainBlock(benchmark::State& state) {
    Gain module;
    if (!module.init()) {
        state.SkipWithError("the gain module could not be initialised");
        return;
    }
    auto left = noiseBlock(), right = noiseBlock();
    std::vector<float> out0(block), out1(block);
    // With argument 1, both input pointers are the left row, as when a mono source feeds both
    // channels.
    float* inputs[] = {left.data(), state.range(0) ? left.data() : right.data()};
    float* outputs[] = {out0.data(), out1.data()};
    for (auto _ : state) {
        module.processSamples(inputs, outputs, block);
        benchmark::DoNotOptimize(out0.data());
        benchmark::DoNotOptimize(out1.data());
    }
    // One item per stereo sample pair, 256 per block.
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_GainBlock)->Arg(0)->Arg(1);

// Spectral kernels at FFT 512, overlap 2 (one frame per 256-sample block).
constexpr int spectralFftSize = 512;
// With an overlap of 2, a hop is 256 samples, one frame per block.
constexpr int spectralOverlap = 2;

/// One frame of the resynthesizer's oscillator bank with a number of audible bins.
void BM_SpectralOscillatorBank(benchmark::State& state) {
    const int audible = static_cast<int>(state.range(0));
    ensureBasicWavetables();
    OscillatorBankKernel bank;
    bank.prepare(spectralFftSize);
    std::vector<float> magnitudes(spectralFftSize / 2 + 2, 0.0f), frequencies(spectralFftSize / 2 + 2, 0.0f);
    // The gap between audible bins: 256 / 16 = 16, 256 / 64 = 4 and 256 / 256 = 1.
    const int stride = (spectralFftSize / 2) / audible;
    // Sets bins 0 to 256. The last of the 258 values stays 0.
    for (int k = 0; k <= spectralFftSize / 2; ++k) frequencies[k] = 86.13f * static_cast<float>(k) + 3.0f;
    // Only the bins at multiples of the stride get magnitude 0.01; the rest stay 0.
    for (int i = 0; i < audible; ++i) magnitudes[i * stride] = 0.01f;
    for (auto _ : state) {
        bank.copyFrame(magnitudes.data(), frequencies.data());
        bank.run(basicWavetables[WaveSine], basicWavetableStepsPerHz);
        benchmark::DoNotOptimize(bank.bank.data());
    }
    state.SetItemsProcessed(state.iterations() * spectralFftSize);
    // An iteration-invariant rate multiplies this value by the iteration count and divides by the
    // time: oscillators times samples per second.
    state.counters["oscillator samples/s"] =
        benchmark::Counter(static_cast<double>(audible) * spectralFftSize, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SpectralOscillatorBank)->Arg(16)->Arg(64)->Arg(256);

/// One hop of the FFT module's analyser: 256 samples in, one frame out.
void BM_PhaseVocoderAnalysis(benchmark::State& state) {
    PhaseVocoderAnalysisKernel analyser;
    analyser.prepare(spectralFftSize, spectralOverlap);
    const auto input = noiseBlock();
    std::vector<float> magnitudes(spectralFftSize / 2 + 2), frequencies(spectralFftSize / 2 + 2);
    float* magnitudeFrames[1] = {magnitudes.data()};
    float* frequencyFrames[1] = {frequencies.data()};
    for (auto _ : state) {
        // One frame slot is handed over, as one hop of 256 samples fills one frame at overlap 2.
        analyser.process(input.data(), block, magnitudeFrames, frequencyFrames, 1, fftWindows[WindowHanning], 44100.0);
        benchmark::DoNotOptimize(magnitudes.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_PhaseVocoderAnalysis);

/// One frame of the iFFT module: phases, inverse FFT, overlap-add.
void BM_PhaseVocoderSynthesis(benchmark::State& state) {
    PhaseVocoderSynthesisKernel synthesiser;
    synthesiser.prepare(spectralFftSize, spectralOverlap);
    OverlapAddRing ring;
    ring.prepare(spectralFftSize, spectralOverlap);
    std::vector<float> magnitudes(spectralFftSize / 2 + 2, 0.01f), frequencies(spectralFftSize / 2 + 2);
    for (int k = 0; k <= spectralFftSize / 2; ++k) frequencies[k] = 86.13f * static_cast<float>(k) + 3.0f;
    std::vector<float> out(block);
    // 2 / (256 × 2) = 1/256.
    const float gain = 2.0f / (spectralFftSize / 2 * spectralOverlap);
    for (auto _ : state) {
        // The frames are begun, one frame is added and one block is read, so the ring's reads keep
        // pace with its writes.
        ring.beginFrames();
        synthesiser.copyFrame(magnitudes.data(), frequencies.data());
        synthesiser.synthesise(44100.0);
        ring.addFrame(synthesiser.work.data(), 2, fftWindows[WindowHanning], gain);
        ring.read(out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_PhaseVocoderSynthesis);

// Envelopes and control kernels: a gate or trigger that changes a few times per block, so
// every stage or branch is taken.

std::vector<float> gateBlock() {
    std::vector<float> samples(block, 0.0f);
    // 48 samples high, then 48 low. Within 256 samples the gate rises at 0, 96 and 192 and ends
    // low from 240.
    for (int i = 0; i < block; ++i) samples[i] = (i / 48) % 2 == 0 ? 1.0f : 0.0f;
    return samples;
}

void BM_AdsrEnvelope(benchmark::State& state) {
    AdsrKernel kernel;
    // The first three lengths are 16 each; the fourth argument is 0.5.
    const auto rates = AdsrKernel::Rates::fromLengths(16, 16, 16, 0.5);
    auto gate = gateBlock(), retrigger = constantBlock(0.0f);
    std::vector<float> envelope(block), activity(block);
    for (auto _ : state) {
        kernel.process(gate.data(), retrigger.data(), envelope.data(), activity.data(), block, rates);
        benchmark::DoNotOptimize(envelope.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_AdsrEnvelope);

void BM_ExpEnvelope(benchmark::State& state) {
    ExpEnvelopeKernel kernel;
    const float k = ExpEnvelopeKernel::decayFactor(10.0, 44100.0);
    auto trigger = constantBlock(0.0f);
    // One trigger at the first sample of every block; the rest of the block decays.
    trigger[0] = 1.0f;
    std::vector<float> envelope(block), activity(block);
    for (auto _ : state) {
        kernel.process(trigger.data(), k, envelope.data(), activity.data(), block);
        benchmark::DoNotOptimize(envelope.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_ExpEnvelope);

void BM_EnvelopeFollower(benchmark::State& state) {
    EnvelopeFollowerKernel kernel;
    // Attack and release factors are worked out once, before timing.
    const float attack = EnvelopeFollowerKernel::factor(5.0, 44100.0);
    const float release = EnvelopeFollowerKernel::factor(50.0, 44100.0);
    auto input = noiseBlock();
    std::vector<float> out(block), activity(block);
    for (auto _ : state) {
        kernel.process(input.data(), attack, release, out.data(), activity.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_EnvelopeFollower);

/// Argument 0: plain sum; 1: the sum wrapped between -1 and 1.
void BM_Accum(benchmark::State& state) {
    AccumKernel kernel;
    // Argument 1 wraps the running sum between the low row (-1) and the high row (1).
    const bool loop = state.range(0) != 0;
    auto input = noiseBlock(), zeros = constantBlock(0.0f), low = constantBlock(-1.0f), high = constantBlock(1.0f);
    std::vector<float> out(block);
    for (auto _ : state) {
        kernel.process(AccumKernel::Add, loop, input.data(), zeros.data(), zeros.data(), low.data(), high.data(),
                       out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Accum)->Arg(0)->Arg(1);

void BM_Clip(benchmark::State& state) {
    auto input = noiseBlock();
    std::vector<float> out(block);
    for (auto _ : state) {
        ClipKernel::process(input.data(), -0.5f, 0.5f, out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Clip);

/// Argument: the trigger type (rising, falling, either).
void BM_SampleAndHold(benchmark::State& state) {
    SampleAndHoldKernel kernel;
    const int type = static_cast<int>(state.range(0));
    // Both rows come from the same seed, so the trigger equals the input.
    auto input = noiseBlock(), trigger = noiseBlock();
    std::vector<float> out(block);
    for (auto _ : state) {
        kernel.process(type, input.data(), trigger.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_SampleAndHold)->DenseRange(0, 2);

void BM_TriggerClock(benchmark::State& state) {
    TriggerClockKernel kernel;
    // An interval of 7 is held for the whole block, with reset always 0.
    auto interval = constantBlock(7.0f), reset = constantBlock(0.0f);
    std::vector<float> out(block);
    for (auto _ : state) {
        kernel.process(interval.data(), reset.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_TriggerClock);

void BM_Counter(benchmark::State& state) {
    CounterKernel kernel;
    // Period 3 is taken before timing; the count runs between 1 and 16.
    kernel.takePeriod(3.0f);
    auto reset = constantBlock(0.0f);
    std::vector<float> out(block);
    for (auto _ : state) {
        kernel.process(reset.data(), 1, 16, out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Counter);

// --- Switcher, monitor and modulator

/// The switcher's block: the copy into the active output, with (1) or without (0) a program change that
/// selects another output (sixteen mode parameters set and notified).
void BM_AudioSwitcher(benchmark::State& state) {
    AudioSwitcher switcher;
    if (!switcher.init()) {
        state.SkipWithError("the switcher could not be initialised");
        return;
    }
    auto input = noiseBlock();
    std::vector<std::vector<float>> outputs(AudioSwitcher::outputCount, std::vector<float>(block));
    float* in[1] = {input.data()};
    float* out[AudioSwitcher::outputCount];
    for (int k = 0; k < AudioSwitcher::outputCount; ++k) out[k] = outputs[k].data();
    std::vector<MidiEventList> midiIn(1), midiOut;
    // A single program-change event on channel 0. Its program number is set per iteration below.
    midiIn[0].resize(1);
    midiIn[0][0].status = 0xC0;
    const bool select = state.range(0) != 0;
    int program = 0;
    for (auto _ : state) {
        BlockLockGuard lock;
        if (select) {
            // The program cycles 0 to 15, so each block selects a different output than the block
            // before.
            midiIn[0][0].data1 = static_cast<std::uint8_t>(program++ & 15);
            switcher.processMidi(midiIn, midiOut);
        }
        switcher.processSamples(in, out, block);
        // Keeps the row of the output that is active after the block.
        benchmark::DoNotOptimize(out[switcher.getActiveOutput()]);
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_AudioSwitcher)->Arg(0)->Arg(1);

/// The monitor's scan of one block for its extremes and denormals.
void BM_AudioMonitorScan(benchmark::State& state) {
    auto samples = noiseBlock();
    AudioMonitor::Extremes extremes;
    for (auto _ : state) {
        // Reset every iteration, so each scan starts from empty extremes.
        extremes = AudioMonitor::Extremes();
        benchmark::DoNotOptimize(AudioMonitor::scanBlock(samples.data(), block, extremes));
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_AudioMonitorScan);

/// One modulator tick (unlinked input) driving N linked constants, whose renaming waits for the GUI thread.
void BM_ParameterModulatorTick(benchmark::State& state) {
    ParameterModulator modulator;
    std::vector<std::unique_ptr<Constant>> targets;
    if (!modulator.init()) {
        state.SkipWithError("the modulator could not be initialised");
        return;
    }
    // Links as many constants as the argument: none, one or eight.
    for (int i = 0; i < state.range(0); ++i) {
        targets.push_back(std::make_unique<Constant>());
        targets.back()->init();
        modulator.addLink(ParameterModulator::ModulationParameter,
                          targets.back()->getParameter(Constant::ValueParameter));
    }
    std::int64_t time = 0;
    for (auto _ : state) {
        BlockLockGuard lock;
        modulator.tick(time);
        time += block;
    }
    // Items are ticks, one per iteration.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParameterModulatorTick)->Arg(0)->Arg(1)->Arg(8);

// MIDI to signals: block slicing, the note extractor and MIDI to value, with a few events per
// block spread over it (argument: events per block).

MidiEventList spreadEvents(int count, std::uint8_t status, int data1) {
    MidiEventList events;
    for (int k = 0; k < count; ++k) {
        MidiEvent event;
        event.status = status;
        // Note or controller numbers rise from data1 and wrap with & 0x7F.
        event.data1 = static_cast<std::uint8_t>((data1 + k) & 0x7F);
        // Values run from 1 to 126, so none is zero.
        event.data2 = static_cast<std::uint8_t>(1 + k % 126);
        // Spreads the events out: with 4 events the offsets are 0, 51, 102 and 153. With 0 events
        // the list is empty.
        event.sampleOffset = static_cast<std::uint32_t>(k * block / (count + 1));
        events.push_back(event);
    }
    return events;
}

void BM_SplitBlockAtMidiEvents(benchmark::State& state) {
    const MidiEventList events = spreadEvents(static_cast<int>(state.range(0)), 0x90, 60);
    BlockSliceList slices;
    // Space is reserved before timing.
    reserveBlockSlices(slices);
    for (auto _ : state) {
        splitBlockAtMidiEvents(events, slices, block);
        benchmark::DoNotOptimize(slices.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_SplitBlockAtMidiEvents)->Arg(0)->Arg(4)->Arg(64);

/// Note-ons and note-offs alternating, gliding over 5 ms.
void BM_MIDINoteExtractor(benchmark::State& state) {
    GizmolMIDIToFreqAmp extractor;
    extractor.setParameterFloat(GizmolMIDIToFreqAmp::GlideTimeParameter, 5.0f);
    extractor.init();
    std::vector<MidiEventList> inputs(1), outputs;
    inputs[0] = spreadEvents(static_cast<int>(state.range(0)), 0x90, 48);
    // Every second event becomes a note-off, so notes alternate on and off.
    for (std::size_t k = 1; k < inputs[0].size(); k += 2) inputs[0][k].status = 0x80;
    std::vector<float> frequency(block), amplitude(block), gate(block), trigger(block);
    float* out[4] = {frequency.data(), amplitude.data(), gate.data(), trigger.data()};
    for (auto _ : state) {
        extractor.processMidi(inputs, outputs);
        extractor.processSamples(nullptr, out, block);
        benchmark::DoNotOptimize(frequency.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_MIDINoteExtractor)->Arg(0)->Arg(4)->Arg(64);

void BM_MIDIToValue(benchmark::State& state) {
    MIDIToValue toValue;
    toValue.setParameterFloat(MIDIToValue::SmoothingParameter, 20.0f);
    toValue.init();
    std::vector<MidiEventList> inputs(1), outputs;
    inputs[0] = spreadEvents(static_cast<int>(state.range(0)), 0xB0, 0);
    // All events go to controller 0.
    for (MidiEvent& event : inputs[0]) event.data1 = 0;
    std::vector<float> value(block);
    float* out[1] = {value.data()};
    for (auto _ : state) {
        toValue.processMidi(inputs, outputs);
        toValue.processSamples(nullptr, out, block);
        benchmark::DoNotOptimize(value.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_MIDIToValue)->Arg(0)->Arg(4)->Arg(64);

/// One pull of the reference layout per iteration (the block cycle's pull, without the device manager).
void BM_ReferenceLayoutPull(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    std::unique_ptr<BoardLayout> layout;
    bench::OfflineSink* sink = nullptr;
    std::string problem;
    try {
        // Any failure in building the layout or the sink is thrown and caught below, and the run
        // is skipped with its message.
        layout = bench::makeReferenceLayout(voices);
        auto made = std::make_unique<bench::OfflineSink>();
        if (!made->init()) throw std::runtime_error("the offline sink could not be initialised");
        // addChild takes ownership and returns the child's pointer, which is cast back to the sink
        // type.
        sink = static_cast<bench::OfflineSink*>(layout->getRootGroup()->addChild(std::move(made)));
        // Connects the sink with two empty lists; any problem text becomes the skip message.
        if (!bench::connectSink(*layout->getRootGroup(), *sink, {}, {}, problem)) throw std::runtime_error(problem);
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
        return;
    }
    std::int64_t time = 0;
    for (auto _ : state) {
        BlockLockGuard lock;
        sink->pullOutputs(time);
        time += block;
    }
    // The processing-module count, reported after timing.
    state.counters["modules"] = static_cast<double>(bench::countProcessingModules(*layout->getRootGroup()));
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_ReferenceLayoutPull)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Stops with status 1 on any argument the library did not recognise.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        // The numbers keep standard output; the program's own diagnostic lines go to standard error.
        bench::ResultOutput output;
        // The application's start-up: configuration of our own, XML parser, DSP settings, factory.
        bench::BenchEnvironment environment(44100, block);
        // Runs while output and environment are still in scope, so every benchmark sees the set-up
        // engine and the redirected diagnostics.
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& failure) {
        // A failure in the set-up, or one escaping a benchmark, ends the program with status 1.
        std::fprintf(stderr, "gizmol_module_benchmarks: %s\n", failure.what());
        return 1;
    }
    // Reached only on success; the error path returns before it.
    benchmark::Shutdown();
    return 0;
}
