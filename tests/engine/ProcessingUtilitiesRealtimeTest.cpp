// Tests that the processing-side utilities neither allocate nor lock.
#include <cstdio>

#include <gtest/gtest.h>

#include "engine/DspConversions.h"
#include "engine/DspTables.h"
#include "engine/EngineLock.h"
#include "engine/ProcessingLog.h"
#include "engine/SpscRing.h"
#include "engine/StaticDSP.h"
#include "platform/FaultGuard.h"
#include "platform/Random.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

struct QueuedChange {
    int parameterIndex;
    float value;
};

TEST(ProcessingUtilitiesRealtimeTest, ProcessingSideUtilitiesNeitherAllocateNorLock) {
    // The DSP settings are fixed before the watch starts, so the set-up work is not counted as
    // allocation or locking.
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    FaultGuard::prepareThread();
    // Static, so its storage exists before the watch starts. With 64 slots, the 100 pushes below
    // overflow it, and under the Resync policy that raises the flag checked after the run.
    static SpscRing<QueuedChange, 64, RingOverflow::Resync> changes;
    std::FILE* sink = std::tmpfile();
    // Empties whatever was logged earlier, so the final drain counts only the lines written inside
    // the block.
    ProcessingLog::drain(sink);

    test::RealtimeWatch watch;
    {
        BlockLockGuard block;
        ASSERT_TRUE(block.ownsLock());
        float sum = 0.0f;
        FaultGuard::run([&] {
            ProcessingLog::log("block at %d samples, gain %.3f", 256, 0.5);
            ProcessingLog::logText("plain line");
            for (int i = 0; i < 100; ++i) changes.push(QueuedChange{i, 0.5f});  // overflows: resync
            // Whatever survived the overflow is popped, and each element adds 0.5 to sum.
            QueuedChange change;
            while (changes.pop(change)) sum += change.value;
            char text[32];
            gainToText(0.5f, text, sizeof text);
            sum += static_cast<float>(samplesUntilBeat(120.0, 0.5, 1.0, 4.0));
            sum += static_cast<float>(fastFloor(2.5f) + fastRound(-0.5f) + fastCeil(0.1f));
            sum += centsToRatio(100.0f) + ratioToCents(2.0f);
            sum += basicWavetables[WaveSine][Random::next() & 0xFFFF] + midiNoteFrequencies[69];
            // Comparing now() with zero turns the clock read into 0 or 1, so the call is exercised
            // without its value mattering.
            sum += static_cast<float>(StaticDSP::now() > 0.0);
        });
        EXPECT_TRUE(changes.takeResyncRequest());
        EXPECT_GT(sum, 0.0f);
    }
    EXPECT_TRUE(watch.clean()) << watch.allocations() << " allocations, first of " << watch.firstAllocationBytes()
                               << " bytes; " << watch.lockCalls() << " lock calls";
    watch.reset();
    // Two lines: the formatted one and the plain one, both logged inside the block.
    EXPECT_EQ(ProcessingLog::drain(sink), 2u);
    std::fclose(sink);
}

}  // namespace
}  // namespace sarnox
