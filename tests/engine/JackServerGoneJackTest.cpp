// Tests of the audio API's end when the JACK server it was started with has gone away.
#include <gtest/gtest.h>

#include <memory>

#include "engine/AudioDeviceSource.h"
#include "support/VanishingJackServer.h"

namespace sarnox {
namespace {

// The user stops the JACK server while the program runs, then quits it.
TEST(JackServerGoneJackTest, TheAudioApiEndsQuietlyAfterTheServerWentAway) {
    test::VanishingJackServer server;
    ASSERT_TRUE(server.started()) << "the test's JACK server did not start";
    const int exitCode = server.runProgram(
        [](const std::function<bool()>& stopServer) {
            std::unique_ptr<AudioDeviceSource> audio = AudioDeviceSource::makePortAudio();
            audio->initialize();
            if (!stopServer()) return 3;
            audio->terminate();
            return 0;
        },
        60);
    EXPECT_EQ(exitCode, 0) << "-1: the program was ended by a signal or hung";
}

}  // namespace
}  // namespace sarnox
