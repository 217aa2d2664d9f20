// The mixer device module's drives from the processing thread and from the GUI idle never meet.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/EngineLock.h"
#include "factory/RewireDeviceFactory.h"
#include "io/devices/RewireDevice.h"
#include "io/devices/RewireManager.h"
#include "support/BlockThread.h"
#include "support/ProbeGizmol.h"
#include "support/RecordingNotifier.h"
#include "support/TestGraph.h"
#include "support/TestMixerControls.h"

namespace sarnox {
namespace {

TEST(RewireDeviceThreads, TheGuiIdleDriveWaitsForTheBlockUnderWay) {
    test::TestMixerControls controls;
    ASSERT_TRUE(controls.loaded());
    test::RecordingNotifier notifier;
    controls.addDevice("Rack", 2);
    controls.set("TestMixerSetDriveSleepMicros", 20);
    {
        test::TestGraph graph(64);
        RewireManager& host = RewireManager::instance();
        host.setLibraryFolder(test::testMixerFolder());
        host.setExitSleep(std::chrono::milliseconds(0));
        host.start();
        RewireDeviceFactory factory;
        auto* device = dynamic_cast<RewireDevice*>(&graph.adopt(factory.create("Rack")));
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->isOpen());
        auto& sink = graph.add<test::ProbeGizmol>(test::sampleCounts(1, 0));
        graph.link(*device, 0, sink, 0);

        // The processing thread pulls the device; the idle drive (processing flag clear, as after a
        // stop whose last block is still under way) must wait for each block to end.
        test::BlockThread processing(64, [device](std::int64_t timeSamples) {
            float* samples = nullptr;
            device->getOutputBuffer(0, timeSamples, &samples, nullptr, nullptr, nullptr);
        });
        for (int i = 0; i < 300; ++i) device->idleDrive();
        processing.waitForBlocks(20);
        processing.stop();
        EXPECT_GT(controls.drives(), 300);
        EXPECT_EQ(controls.get("TestMixerMostDrivesAtOnce"), 1);
    }
    RewireManager::instance().stop();
    RewireManager::release();
}

}  // namespace
}  // namespace sarnox
