// Tests of the FFT hop clock and its listeners.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/FFTSynch.h"
#include "engine/StaticDSP.h"

namespace sarnox {
namespace {

/// A spectral module's hop side: records the time of every hop.
class HopRecorder : public FFTSynchListener {
public:
    // The hop is delivered inside DeviceManager::tick, which runBlocks calls under the engine
    // lock, so a listener that removes itself here uses the removal made for a caller that already
    // holds that lock.
    void fftHop(std::int64_t timeSamples) override {
        hops.push_back(timeSamples);
        if (removeSelf) FFTSynch::instance().removeListenerLocked(this);
    }
    std::vector<std::int64_t> hops;
    bool removeSelf = false;
};

class FFTSynchTest : public ::testing::Test {
protected:
    void SetUp() override { resetTo(44100, 256, 512, 2); }
    void TearDown() override {
        FFTSynch::release();
        DeviceManager::release();
    }

    // Both singletons are released before StaticDSP is set up again, so the next
    // FFTSynch::instance() builds a fresh clock from the new rate, block, FFT size and overlap.
    static void resetTo(int rateHz, int block, int fftSize, int overlap) {
        FFTSynch::release();
        DeviceManager::release();
        StaticDSP::reinitializeForTests(rateHz, block, fftSize, overlap);
    }

    /// Runs `count` blocks of the clock, as the clock master does.
    static void runBlocks(int count) {
        for (int i = 0; i < count; ++i) {
            EngineLockGuard guard;
            DeviceManager::instance().tick();
        }
    }
};

TEST_F(FFTSynchTest, HopsComeOnceEveryHopTicksBlocks) {
    struct Case {
        int block, fftSize, overlap;
        int hopTicks, framesPerBlock;
    };
    // The hop is fftSize / overlap samples, counted in whole blocks and at least one: 512/2 = 256
    // is one 256-sample block, 2048/2 = 1024 is 4 blocks, 4096/1 over 32-sample blocks is 128;
    // when the hop is shorter than a block, as 512/8 = 64 in 256, one tick carries 256/64 = 4
    // frames.
    for (const Case& c : {Case{256, 512, 2, 1, 1}, Case{256, 2048, 2, 4, 1}, Case{256, 512, 8, 1, 4},
                          Case{32, 256, 1, 8, 1}, Case{32, 4096, 1, 128, 1}, Case{256, 256, 8, 1, 8}}) {
        SCOPED_TRACE(testing::Message() << "block " << c.block << ", FFT " << c.fftSize << ", overlap " << c.overlap);
        resetTo(44100, c.block, c.fftSize, c.overlap);
        EXPECT_EQ(FFTSynch::hopTicksFor(c.fftSize, c.overlap, c.block), c.hopTicks);
        EXPECT_EQ(StaticDSP::framesPerBlock, c.framesPerBlock);

        HopRecorder module;
        FFTSynch::instance().addListener(&module);
        EXPECT_EQ(FFTSynch::instance().hopTicks(), c.hopTicks);
        runBlocks(3 * c.hopTicks);
        // A hop ends the hopTicks-th block of each hop and carries that block's time.
        const std::int64_t hopSamples = static_cast<std::int64_t>(c.hopTicks) * c.block;
        // For block 256 and hopTicks 4, hopSamples is 1024, and the hops carry 768, 1792 and 2816:
        // the start times of the 4th, 8th and 12th blocks.
        EXPECT_EQ(module.hops, (std::vector<std::int64_t>{hopSamples - c.block, 2 * hopSamples - c.block,
                                                          3 * hopSamples - c.block}));
        FFTSynch::instance().removeListener(&module);
    }
}

TEST_F(FFTSynchTest, ListenerRemovedDuringAHopLeavesTheOthersCalled) {
    resetTo(44100, 256, 2048, 2);  // a hop every 4 blocks
    HopRecorder first, leaving, last;
    leaving.removeSelf = true;
    for (HopRecorder* module : {&first, &leaving, &last}) FFTSynch::instance().addListener(module);
    FFTSynch::instance().addListener(nullptr);  // ignored
    runBlocks(8);
    // Eight blocks at 4 ticks per hop give two hops, at 768 and 1792; removing the middle listener
    // during the first hop does not make the loop skip or repeat the listener after it.
    EXPECT_EQ(first.hops, (std::vector<std::int64_t>{768, 1792}));
    EXPECT_EQ(leaving.hops, (std::vector<std::int64_t>{768}));
    EXPECT_EQ(last.hops, (std::vector<std::int64_t>{768, 1792}));
    // Only the two remaining modules are counted, and the null listener was never added; removing
    // the already removed listener again reports false.
    EXPECT_EQ(FFTSynch::instance().listenerCount(), 2u);
    EXPECT_FALSE(FFTSynch::instance().removeListener(&leaving));
}

TEST_F(FFTSynchTest, ListensToTheClockFromItsFirstUseUntilReleased) {
    // The clock adds itself as a DeviceManager listener on its first instance() call and takes
    // itself off when released.
    EXPECT_EQ(DeviceManager::instance().listenerCount(), 0u);
    FFTSynch::instance();
    EXPECT_EQ(DeviceManager::instance().listenerCount(), 1u);
    FFTSynch::release();
    EXPECT_EQ(DeviceManager::instance().listenerCount(), 0u);
}

}  // namespace
}  // namespace sarnox
