// Tests of building the band-limited wavetable sets while another thread holds the engine lock.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/BandLimitedTables.h"
#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"

namespace sarnox {
namespace {

// The first band-limited wave picked while sound plays builds the sets (megabytes of rows). The
// blocks go on meanwhile: the build waits for no engine lock, so a thread holding it (an edit, or a
// block that took it) keeps it from the build's start to its end.
TEST(BandLimitedTablesThreadTest, BuildingTheSetsWaitsForNoEngineLock) {
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    StaticDSP::freeTables();
    ASSERT_EQ(bandLimitedTableSet(2), nullptr);

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::atomic<bool> gaveUp{false};
    std::thread holder([&] {
        EngineLockGuard guard;
        held = true;
        // A build that waits for the lock would wait for this deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release) {
            if (std::chrono::steady_clock::now() > deadline) {
                gaveUp = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    while (!held) std::this_thread::yield();
    buildBandLimitedTables();
    const bool builtWhileHeld = !gaveUp;
    release = true;
    holder.join();
    EXPECT_TRUE(builtWhileHeld);
    for (int kind = 1; kind <= 3; ++kind) EXPECT_NE(bandLimitedTableSet(kind), nullptr) << kind;
    StaticDSP::freeTables();
}

}  // namespace
}  // namespace sarnox
