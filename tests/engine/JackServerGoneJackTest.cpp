// Tests of the audio API's end when the JACK server it was started with has gone away.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioDeviceSource.h"
#include "platform/JackServer.h"

extern char** environ;

namespace sarnox {
namespace {

/// Waits for a process to end, up to `seconds`; its wait status, or -1 when it had to be killed.
int waitFor(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

/// Waits until the server of JACK_DEFAULT_SERVER answers (or no longer does).
bool serverAnswers(bool answering, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (jackServerAnswers() != answering) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A JACK server of the test's own (the shared one of the JACK tests must live on),
// stopped while PortAudio holds a client on it, as when the user stops the server
// while the program runs. The child process stands for the program.
TEST(JackServerGoneJackTest, TheAudioApiEndsQuietlyAfterTheServerWentAway) {
    const std::string server = "gizmol_gone_" + std::to_string(getpid());
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string previousServer = previous ? previous : "";
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    std::vector<std::string> args{"jackd", "--no-realtime", "-d", "dummy", "-r", "44100", "-p", "256"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t jackd = -1;
    ASSERT_EQ(posix_spawnp(&jackd, "jackd", nullptr, nullptr, argv.data(), environ), 0);
    ASSERT_TRUE(serverAnswers(true, 20)) << "the test's JACK server did not start";

    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        std::unique_ptr<AudioDeviceSource> audio = AudioDeviceSource::makePortAudio();
        audio->initialize();
        kill(jackd, SIGTERM);
        if (!serverAnswers(false, 20)) _exit(3);
        audio->terminate();
        _exit(0);
    }
    const int status = waitFor(program, 60);
    kill(jackd, SIGTERM);
    waitFor(jackd, 20);
    if (previousServer.empty())
        unsetenv("JACK_DEFAULT_SERVER");
    else
        setenv("JACK_DEFAULT_SERVER", previousServer.c_str(), 1);

    ASSERT_NE(status, -1) << "the program hung";
    EXPECT_TRUE(WIFEXITED(status)) << "the program was ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WIFEXITED(status)) EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace sarnox
