// The MIDI system when the chosen API has nobody to talk to: no ports, no port opened, nothing left behind.
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/MidiOutputConnection.h"
#include "platform/MidiSystem.h"

namespace sarnox {
namespace {

// Whatever RtMidi allocates for a try is freed: LeakSanitizer checks that at
// the end of the sanitizer build's test program.
TEST(MidiSystemTest, JackWithoutAServerListsNoPortsAndOpensNoneLeavingNothingBehind) {
    const char* before = std::getenv("JACK_DEFAULT_SERVER");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    const std::string nobody = "gizmol-no-server-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", nobody.c_str(), 1);
    const MidiApi api = MidiSystem::api();
    MidiSystem::setApi(MidiApi::JackMidi);

    EXPECT_TRUE(MidiSystem::outputPortNames().empty());
    EXPECT_TRUE(MidiSystem::inputPortNames().empty());
    for (int attempt = 0; attempt < 3; ++attempt) {
        MidiOutputConnection output(0, "system:midi_playback_1");
        EXPECT_FALSE(output.isOpen());
        EXPECT_FALSE(output.errorText().empty());
        EXPECT_FALSE(output.send(reinterpret_cast<const unsigned char*>("\x90\x40\x40"), 3));
    }

    MidiSystem::setApi(api);
    if (saved) ::setenv("JACK_DEFAULT_SERVER", saved->c_str(), 1);
    else ::unsetenv("JACK_DEFAULT_SERVER");
}

}  // namespace
}  // namespace sarnox
