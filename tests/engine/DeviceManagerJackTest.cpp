// Tests of the device manager against a running JACK server.
#include <gtest/gtest.h>

#include <string>

#include "engine/DeviceManager.h"
#include "engine/StaticDSP.h"

namespace sarnox {
namespace {

// Runs against the JACK server that the test script starts with the dummy driver,
// through the real PortAudio enumeration.
TEST(DeviceManagerJackTest, PortAudioListsTheJackServerAsAClaimableDuplexRow) {
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    DeviceManager::release();
    DeviceManager& manager = DeviceManager::instance();
    manager.init();  // PortAudio and the (empty) MIDI port table

    int jackRow = -1;
    for (int row = 0; row < manager.audioDeviceCount(); ++row) {
        const AudioDeviceRecord record = manager.audioDevice(row);
        SCOPED_TRACE(record.hostApiName + " / " + record.displayName);
        if (!record.usable) continue;
        // Every readable row is classified by its directions.
        switch (record.kind) {
            case DeviceKind::Duplex:
                EXPECT_GE(record.maxInputs, 1);
                EXPECT_GE(record.maxOutputs, 1);
                EXPECT_EQ(record.displayName, record.deviceName + "(duplex)");
                EXPECT_TRUE(record.listed);
                break;
            case DeviceKind::Output:
                EXPECT_GE(record.maxOutputs, 1);
                EXPECT_EQ(record.displayName, record.deviceName + "(out)");
                EXPECT_TRUE(record.listed);
                break;
            case DeviceKind::Input:
                EXPECT_FALSE(record.listed);
                break;
        }
        if (record.hostApiName == "JACK Audio Connection Kit" && record.kind == DeviceKind::Duplex && jackRow < 0)
            jackRow = row;
    }
    ASSERT_GE(jackRow, 0) << "no JACK duplex row among " << manager.audioDeviceCount() << " rows";
    EXPECT_TRUE(manager.claimAudioClock(jackRow));
    EXPECT_TRUE(manager.clockMaster());
    manager.shutdown();
    DeviceManager::release();
}

}  // namespace
}  // namespace sarnox
