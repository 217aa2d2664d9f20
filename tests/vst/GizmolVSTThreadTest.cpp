// The plug-in module across threads: transport and automation from plug-in threads while blocks run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "platform/FaultGuard.h"
#include "support/BlockThread.h"
#include "support/ProbeGizmol.h"
#include "vst/GizmolVST.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

using GizmolVSTThreadTest = VstHostTest;

// A plug-in thread hands its transport while the processing thread publishes
// it: every block the followers see is one whole record, never a mix of two.
TEST_F(GizmolVSTThreadTest, TransportFromAPluginThreadIsPublishedWhole) {
    TestPluginControl plugin("timeinfo");
    auto module = makeModule("timeinfo", "TimeInfo");
    ASSERT_TRUE(module->init());
    ProbeGizmol follower(sampleCounts(0, 1));
    ASSERT_TRUE(follower.init());
    follower.setSyncSource(module.get());
    module->addListener(&follower);

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> seen{0};
    std::atomic<int> handed{0};
    std::thread pluginThread([&] {
        VstTimeInfo record{};
        record.flags = kVstTempoValid;
        for (int i = 1; !done.load(); ++i) {
            record.tempo = 60.0 + (i % 1000);
            record.samplesToNextClock = 60 + (i % 1000);
            plugin.askHost(audioMasterSetTime, 0, 0, &record);
            handed.fetch_add(1);
        }
    });
    // On a loaded machine the plug-in thread may start after 200 blocks have gone: the blocks
    // begin once it has handed its first record.
    while (handed.load() == 0) std::this_thread::yield();
    {
        BlockThread blocks(256, [&](std::int64_t timeSamples) {
            module->tick();
            const SyncInfo* info = follower.getSyncInfo();
            if (info && info->tempo != 0.0) {
                seen.fetch_add(1);
                if (info->tempo != static_cast<double>(info->samplesToNextClock)) torn.fetch_add(1);
            }
        });
        blocks.waitForBlocks(200);
        blocks.stop();
    }
    done.store(true);
    pluginThread.join();
    EXPECT_GT(seen.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    module->removeListener(&follower);
    follower.setSyncSource(nullptr);
}

// Automation arrives from a plug-in thread while the GUI thread idles: the
// parameters end at the last value sent for each index, and nothing is echoed.
TEST_F(GizmolVSTThreadTest, AutomationFromAPluginThreadEndsAtTheLastValues) {
    TestPluginControl plugin("params");
    auto module = makeModule("params", "Params");
    ASSERT_TRUE(module->init());
    plugin.reset();
    float last[8] = {};
    std::thread pluginThread([&] {
        for (int i = 0; i < 4000; ++i) {
            const float value = static_cast<float>(i % 101) / 100.0f;
            plugin.askHost(audioMasterAutomate, i % 8, 0, nullptr, value);
            last[i % 8] = value;
        }
    });
    for (int i = 0; i < 200; ++i) GuiIdleGenerator::instance().idle();
    pluginThread.join();
    GuiIdleGenerator::instance().idle();
    for (int index = 0; index < 8; ++index) {
        float value = -1.0f;
        module->getParameter(index)->getFloat(value);
        EXPECT_FLOAT_EQ(value, last[index]) << index;
    }
    EXPECT_EQ(plugin.calls(), "");
}

}  // namespace
}  // namespace sarnox::test
