// Tests of the FFT hop clock across threads: its first use and the engine lock are taken in one order.
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/FFTSynch.h"
#include "engine/StaticDSP.h"

namespace sarnox {
namespace {

TEST(FFTSynchThreadTest, FirstUseWhileAnotherThreadHoldsTheEngineLockDoesNotDeadlock) {
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    FFTSynch::release();
    DeviceManager::instance();

    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    FFTSynch* first = nullptr;
    FFTSynch* second = nullptr;
    std::thread scenario([&] {
        {
            // This thread holds the engine lock (as a module's set-up under the
            // lock would) while another thread makes the instance.
            EngineLockGuard guard;
            std::thread other([&] { first = &FFTSynch::instance(); });
            // Give the other thread time to get as far as the lock lets it; the
            // outcome must not depend on how far that is.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            second = &FFTSynch::instance();
            EngineLock::instance().unlock();  // let the other thread through while still inside the guard
            other.join();
            EngineLock::instance().lock();
        }
        finished.set_value();
    });
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Deadlocked: nothing can end the two threads, so the process ends here.
        ADD_FAILURE() << "the first use of FFTSynch deadlocked against the engine lock";
        std::_Exit(1);
    }
    scenario.join();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    FFTSynch::release();
    DeviceManager::release();
}

}  // namespace
}  // namespace sarnox
