// Tests of the audio API's end when the JACK server it was started with has gone away.
#include <gtest/gtest.h>

#include <memory>

#include "engine/AudioDeviceSource.h"
#include "support/VanishingJackServer.h"

namespace sarnox {
namespace {

// The user stops the JACK server (or restarts it) while the program runs, then quits it.
TEST(JackServerGoneJackTest, TheAudioApiEndsQuietlyAfterTheServerWentAway) {
    test::VanishingJackServer::expectEachFateEndsCleanly(
        [](const std::function<bool()>& goAway) {
            std::unique_ptr<AudioDeviceSource> audio = AudioDeviceSource::makePortAudio();
            audio->initialize();
            if (!goAway()) return 3;
            audio->terminate();
            return 0;
        },
        60, "the program was ended by a signal or hung");
}

}  // namespace
}  // namespace sarnox
