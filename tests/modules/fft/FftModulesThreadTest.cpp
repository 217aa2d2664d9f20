// Spectral modules joining and leaving the hop clock while a processing thread runs blocks and hops.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/FFTSynch.h"
#include "modules/fft/FFT.h"
#include "modules/fft/FrequencyBinaryOperator.h"
#include "modules/fft/MagBinaryOperator.h"
#include "modules/fft/FftResynthesizer.h"
#include "modules/fft/FftTestRig.h"
#include "modules/fft/FftToMidi.h"
#include "modules/fft/iFFT.h"
#include "support/BlockThread.h"

namespace sarnox {
namespace {

TEST(SpectralModulesThread, ModulesComeAndGoWhileHopsRun) {
    test::SpectralGraph spectral(256, 512, 2);
    // A source feeds an FFT whose two outputs go straight into the iFFT. This chain runs on the
    // block thread throughout the test.
    test::ScriptedSource& source = spectral.graph.add<test::ScriptedSource>(1);
    FFT& fft = spectral.graph.add<FFT>();
    iFFT& synth = spectral.graph.add<iFFT>();
    spectral.graph.link(source, 0, fft, 0);
    spectral.graph.link(fft, FFT::FrequencyOutput, synth, iFFT::FrequencyInput);
    spectral.graph.link(fft, FFT::MagnitudeOutput, synth, iFFT::MagnitudeInput);
    source.play(0, test::sine(1000.0, 0.5, 44100), 0.0f);

    // The MIDI list, reserved to capacity, and both scratch pointer arrays are made once here and
    // reused by every block the callback runs.
    MidiEventList midi;
    midi.reserve(Gizmol::kMidiListCapacity);
    std::vector<float*> magnitudeScratch(8, nullptr), frequencyScratch(8, nullptr);
    // It is written by the block thread and read only after stop(), so the two threads never touch
    // it at the same time.
    bool finite = true;
    // Each block pulls the iFFT output, which pulls the chain behind it. Only afterwards does it
    // tick the hop clock with that block's time.
    test::BlockThread blocks(256, [&](std::int64_t time) {
        float* out = nullptr;
        synth.getOutputBuffer(0, time, &out, &midi, magnitudeScratch.data(), frequencyScratch.data());
        // A null output buffer is skipped by the out check.
        for (int i = 0; out && i < 256; ++i) finite = finite && std::isfinite(out[i]);
        FFTSynch::instance().tick(time);
    });

    // Each round builds and inits six spectral modules on this thread while blocks run. They are
    // destroyed when made goes out of scope at the end of the round.
    for (int round = 0; round < 200; ++round) {
        std::vector<std::unique_ptr<Gizmol>> made;
        made.push_back(std::make_unique<FFT>());
        made.push_back(std::make_unique<iFFT>());
        made.push_back(std::make_unique<SpectralResynthesizer>());
        made.push_back(std::make_unique<SpectralToMidi>());
        made.push_back(std::make_unique<FrequencyBinaryOperator>());
        made.push_back(std::make_unique<MagBinaryOperator>());
        for (auto& module : made) ASSERT_TRUE(module->init());
        // The running iFFT's window type cycles through 0 to 4 while blocks are being pulled.
        test::setAndNotify(synth, iFFT::WindowTypeParameter, static_cast<float>(round % 5));
        // Every 50 rounds it waits for two blocks, so the processing thread keeps making progress
        // against the churn.
        if (round % 50 == 0) blocks.waitForBlocks(2);
    }
    blocks.waitForBlocks(4);
    // Stopping before the checks ends the thread's writes to finite.
    blocks.stop();
    EXPECT_TRUE(finite);
    // Every module made in the loop has been destroyed, so only the two linked into the chain
    // remain on the clock.
    EXPECT_EQ(FFTSynch::instance().listenerCount(), 2u);  // the chain's FFT and iFFT
}

TEST(SpectralModulesThread, OperatorChoicesWaitForHopsWhileBlocksRun) {
    // A hop is 512 / 2 = 256 samples, which is four 64-sample blocks.
    test::SpectralGraph spectral(64, 512, 2);  // a hop every fourth block
    test::ScriptedSource& source = spectral.graph.add<test::ScriptedSource>(1);
    FFT& fft = spectral.graph.add<FFT>();
    MagBinaryOperator& op = spectral.graph.add<MagBinaryOperator>();
    iFFT& synth = spectral.graph.add<iFFT>();
    spectral.graph.link(source, 0, fft, 0);
    // Both operator inputs read the same magnitude output, so every operator sees equal A and B.
    spectral.graph.link(fft, FFT::MagnitudeOutput, op, SpectralBinaryOperator::InputA);
    spectral.graph.link(fft, FFT::MagnitudeOutput, op, SpectralBinaryOperator::InputB);
    spectral.graph.link(fft, FFT::FrequencyOutput, synth, iFFT::FrequencyInput);
    // The operator's result feeds the iFFT's magnitudes, while the frequencies go straight from
    // the FFT.
    spectral.graph.link(op, 0, synth, iFFT::MagnitudeInput);
    source.play(0, test::sine(1000.0, 0.5, 44100), 0.0f);

    MidiEventList midi;
    midi.reserve(Gizmol::kMidiListCapacity);
    std::vector<float*> magnitudeScratch(8, nullptr), frequencyScratch(8, nullptr);
    bool finite = true;
    test::BlockThread blocks(64, [&](std::int64_t time) {
        float* out = nullptr;
        synth.getOutputBuffer(0, time, &out, &midi, magnitudeScratch.data(), frequencyScratch.data());
        for (int i = 0; out && i < 64; ++i) finite = finite && std::isfinite(out[i]);
        FFTSynch::instance().tick(time);
    });
    for (int round = 0; round < 400; ++round) {
        // The operator choice cycles through 0 to 5 from this thread while hops run on the other.
        test::setAndNotify(op, SpectralBinaryOperator::OperatorParameter, static_cast<float>(round % 6));
        if (round % 100 == 0) blocks.waitForBlocks(4);
    }
    // Operator 4 is the last choice, so it must be the current one once a hop has passed.
    test::setAndNotify(op, SpectralBinaryOperator::OperatorParameter, 4.0f);
    // Eight blocks make two hops at four blocks per hop.
    blocks.waitForBlocks(8);  // at least one hop after the last choice
    blocks.stop();
    EXPECT_TRUE(finite);
    // The current operator reaches 4 only after a hop has applied the pending choice.
    EXPECT_EQ(op.getCurrentOperator(), 4);
}

}  // namespace
}  // namespace sarnox
