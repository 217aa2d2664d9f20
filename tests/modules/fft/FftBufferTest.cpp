// Tests of the spectral buffers: pass-through, capture and looped playback, restarts, length in seconds, the store.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Parameter.h"
#include "modules/fft/FrequencyBuffer.h"
#include "modules/fft/MagnitudeBuffer.h"
#include "modules/fft/FftBinRig.h"

namespace sarnox {
namespace {

using test::F;
using test::Frame;
using test::M;

/// A buffer whose input carries the block number b + 1 in every value of every frame.
template <typename Buffer>
struct BufferRig : test::SpectralBinRig<Buffer> {
    // The stream the rig feeds and reads.
    ChannelType kind;
    // Keeps counting across calls to `run`, so a value read back names the block that wrote it.
    int blockNumber = 0;

    explicit BufferRig(ChannelType streamKind, int block = 256, int fftSize = 512, int overlap = 2)
        : test::SpectralBinRig<Buffer>(block, fftSize, overlap), kind(streamKind) {}

    void mode(int m) { this->set(SpectralBuffer::ModeParameter, static_cast<float>(m)); }
    void seconds(float s) { this->set(SpectralBuffer::BufferSizeParameter, s); }
    /// Runs blocks; answers bin 5 of frame 0 of each.
    std::vector<float> run(int blocks) {
        std::vector<float> values;
        for (int i = 0; i < blocks; ++i) {
            ++blockNumber;
            test::fill(this->a, kind, Frame(this->length(), static_cast<float>(blockNumber)));
            values.push_back(this->step(kind)[5]);
        }
        return values;
    }
};

// An inclusive range; for example, counting(1, 3) is {1, 2, 3}.
std::vector<float> counting(int from, int to) {
    std::vector<float> values;
    for (int v = from; v <= to; ++v) values.push_back(static_cast<float>(v));
    return values;
}

TEST(SpectralBuffer, BothKindsAreNamedWithTheirParameters) {
    test::SpectralGraph spectral(256, 512, 2);
    FrequencyBuffer& f = spectral.graph.add<FrequencyBuffer>();
    MagnitudeBuffer& m = spectral.graph.add<MagnitudeBuffer>();
    EXPECT_EQ(f.getType(), "com.sarnox.FrequencyBuffer");
    EXPECT_EQ(f.getNamePrefix(), "Frequency Buffer");
    EXPECT_EQ(m.getType(), "com.sarnox.MagnitudeBuffer");
    EXPECT_EQ(m.getNamePrefix(), "Magnitude Buffer");
    EXPECT_EQ(f.getChannelCounts().frequencyIn, 1u);
    EXPECT_EQ(m.getChannelCounts().magnitudeOut, 1u);
    Parameter* mode = m.getParameter(SpectralBuffer::ModeParameter);
    EXPECT_EQ(mode->getName(), "Mode");
    EXPECT_EQ(mode->getChoices(), (std::vector<std::string>{"Passthrough", "Capture", "Playback"}));
    Parameter* size = m.getParameter(SpectralBuffer::BufferSizeParameter);
    EXPECT_EQ(size->getName(), "Buffer Size");
    EXPECT_EQ(size->getUnit(), "s");
    // 5 s of 256-sample blocks at 44100 Hz: 861.3 blocks, the store rounded up, the loop to the nearest.
    EXPECT_EQ(m.getCapacity(), 862);
    EXPECT_EQ(m.getLength(), 861);
}

TEST(SpectralBuffer, PassesThroughUntilAskedToCapture) {
    BufferRig<MagnitudeBuffer> rig(M);
    EXPECT_EQ(rig.run(3), counting(1, 3));
    EXPECT_EQ(rig.module.getMode(), SpectralBuffer::Passthrough);
}

/// Ten blocks captured into a loop of 17, then 27 blocks played.
template <typename Buffer>
void captureTenAndPlay(ChannelType kind) {
    BufferRig<Buffer> rig(kind);
    // 0.1 * 44100 / 256 = 17.2, which rounds to 17.
    rig.seconds(0.1f);  // 4410 samples: 17 blocks of 256
    EXPECT_EQ(rig.module.getLength(), 17);
    rig.mode(SpectralBuffer::Capture);
    EXPECT_EQ(rig.run(10), counting(1, 10));  // a capture passes the input on
    rig.mode(SpectralBuffer::Playback);
    std::vector<float> expected = counting(1, 10);
    expected.insert(expected.end(), 7, 0.0f);  // never captured: silent
    const std::vector<float> again = counting(1, 10);
    expected.insert(expected.end(), again.begin(), again.end());
    // The 27 blocks are 10 captured, then 7 silent, which ends the loop of 17, then slot 0 onward
    // again.
    EXPECT_EQ(rig.run(27), expected);
}

TEST(SpectralBuffer, PlaysTheCaptureInALoopOverTheLengthAndUncapturedSlotsAreSilent) {
    captureTenAndPlay<FrequencyBuffer>(F);
    captureTenAndPlay<MagnitudeBuffer>(M);
}

TEST(SpectralBuffer, ACaptureLongerThanTheLengthKeepsTheLatestBlocks) {
    BufferRig<MagnitudeBuffer> rig(M);
    rig.seconds(0.03f);  // 5.17 blocks: 5
    ASSERT_EQ(rig.module.getLength(), 5);
    rig.mode(SpectralBuffer::Capture);
    // With a loop of 5, the slots then hold 6, 7, 3, 4, 5. Playback starts at slot 0 and wraps
    // back to 6 on the sixth block.
    rig.run(7);  // blocks 6 and 7 overwrite slots 0 and 1
    rig.mode(SpectralBuffer::Playback);
    EXPECT_EQ(rig.run(6), (std::vector<float>{6, 7, 3, 4, 5, 6}));
}

TEST(SpectralBuffer, ALengthOfZeroUsesTheFirstSlotOnly) {
    BufferRig<MagnitudeBuffer> rig(M);
    // Capture then rewrites slot 0 on each block, so playback repeats the last captured block, 3.
    rig.seconds(0.0f);
    EXPECT_EQ(rig.module.getLength(), 0);
    rig.mode(SpectralBuffer::Capture);
    EXPECT_EQ(rig.run(3), counting(1, 3));
    rig.mode(SpectralBuffer::Playback);
    EXPECT_EQ(rig.run(3), (std::vector<float>{3, 3, 3}));
}

TEST(SpectralBuffer, PlaybackRestartsOnAModeChangeAndAShorterLength) {
    BufferRig<MagnitudeBuffer> rig(M);
    rig.seconds(0.1f);
    rig.mode(SpectralBuffer::Capture);
    rig.run(10);
    rig.mode(SpectralBuffer::Playback);
    EXPECT_EQ(rig.run(6), counting(1, 6));
    // Shortening the loop keeps the stored slots but puts the position back at slot 0. That gives
    // 1 to 5, then a wrap to 1.
    rig.seconds(0.03f);  // 5 blocks: the position 6 lies beyond
    EXPECT_EQ(rig.run(6), (std::vector<float>{1, 2, 3, 4, 5, 1}));
    rig.mode(SpectralBuffer::Passthrough);
    // Passthrough shows the live input. Ten plus six plus six blocks have run, so the next two are
    // 23 and 24.
    EXPECT_EQ(rig.run(2), (std::vector<float>{23, 24}));
    rig.mode(SpectralBuffer::Playback);
    // Entering playback again starts from slot 0.
    EXPECT_EQ(rig.run(2), (std::vector<float>{1, 2}));
}

TEST(SpectralBuffer, ModeIndicesAreClamped) {
    BufferRig<MagnitudeBuffer> rig(M);
    rig.mode(7);
    // Mode 7 is held to the last mode and -4 to the first.
    EXPECT_EQ(rig.module.getMode(), SpectralBuffer::Playback);
    rig.mode(-4);
    EXPECT_EQ(rig.module.getMode(), SpectralBuffer::Passthrough);
    rig.seconds(40.0f);
    // 40 s exceeds the 862-slot store, so the length stops at the capacity.
    EXPECT_EQ(rig.module.getLength(), rig.module.getCapacity());
}

TEST(SpectralBuffer, TheLengthIsInSecondsWhateverTheBlockAndFftSizes) {
    const struct {
        int sampleRate, block, fftSize, overlap;
    } settings[] = {{44100, 64, 2048, 2}, {44100, 256, 512, 8}, {48000, 32, 256, 1}, {44100, 128, 4096, 4}};
    for (const auto& s : settings) {
        SCOPED_TRACE(::testing::Message() << s.sampleRate << " " << s.block << "/" << s.fftSize << "/" << s.overlap);
        test::SpectralGraph spectral(s.block, s.fftSize, s.overlap, s.sampleRate);
        MagnitudeBuffer& buffer = spectral.graph.add<MagnitudeBuffer>();
        // The store always covers at least 5 s, whatever the frame size.
        EXPECT_GE(static_cast<double>(buffer.getCapacity()) * s.block, 5.0 * s.sampleRate);
        test::setAndNotify(buffer, SpectralBuffer::BufferSizeParameter, 2.0f);
        // The loop is measured in blocks, so 2 s lands within half a block. For example, at 48000
        // Hz with 32-sample blocks it is 3000 blocks.
        EXPECT_NEAR(static_cast<double>(buffer.getLength()) * s.block, 2.0 * s.sampleRate, s.block / 2.0);
    }
}

TEST(SpectralBuffer, TheStoreStaysWithinItsCap) {
    // 96000 Hz, 32-sample blocks, FFT 4096: 5 s would take 15000 slots of 2050 floats.
    test::SpectralGraph spectral(32, 4096, 1, 96000);
    FrequencyBuffer& buffer = spectral.graph.add<FrequencyBuffer>();
    EXPECT_LT(buffer.getCapacity(), 15000);
    EXPECT_GT(buffer.getCapacity(), 0);
    EXPECT_LE(static_cast<std::size_t>(buffer.getCapacity()) * 2050u, SpectralBuffer::maxStoreFloats);
    // The capped store is shorter than the default 5 s, so the loop takes all of it.
    EXPECT_EQ(buffer.getLength(), buffer.getCapacity());
}

TEST(SpectralBuffer, ASlotHoldsEveryFrameOfItsBlock) {
    // FFT 512 with overlap 8 gives a 64-sample hop, so four frames fit in a 256-sample block.
    BufferRig<FrequencyBuffer> rig(F, 256, 512, 8);  // four frames per block
    rig.set(SpectralBuffer::ModeParameter, SpectralBuffer::Capture);
    for (int f = 0; f < 4; ++f) test::fillFrame(rig.a, F, f, Frame(rig.length(), 10.0f * (f + 1)));
    rig.out(F);
    rig.spectral.endBlock();
    // Playback is read in the next block without ending it. Its four frames must come back in
    // capture order: 10, 20, 30, 40.
    rig.set(SpectralBuffer::ModeParameter, SpectralBuffer::Playback);
    const std::vector<Frame> played = rig.out(F);
    ASSERT_EQ(played.size(), 4u);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(played[f][9], 10.0f * (f + 1));
}

}  // namespace
}  // namespace sarnox
