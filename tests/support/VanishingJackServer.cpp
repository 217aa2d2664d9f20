// A JACK server that a test starts and stops.
#include "support/VanishingJackServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/JackServer.h"

extern char** environ;

namespace sarnox::test {

namespace {

/// Waits for a child to end, up to `seconds`; its wait status, or -1 when it had to be killed.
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

}  // namespace

bool jackServerAnswersWithin(bool answering, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (jackServerAnswers() != answering) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

VanishingJackServer::VanishingJackServer() {
    if (const char* previous = std::getenv("JACK_DEFAULT_SERVER")) {
        previousServer_ = previous;
        hadPreviousServer_ = true;
    }
    static int servers = 0;
    const std::string name = "gizmol_vanishing_" + std::to_string(getpid()) + "_" + std::to_string(++servers);
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    std::vector<std::string> args{"jackd", "--no-realtime", "-d", "dummy", "-r", "44100", "-p", "256"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&jackd_, "jackd", nullptr, nullptr, argv.data(), environ) != 0) jackd_ = -1;
    started_ = jackd_ > 0 && jackServerAnswersWithin(true, 20);
}

VanishingJackServer::~VanishingJackServer() {
    if (jackd_ > 0) {
        kill(jackd_, SIGTERM);
        waitFor(jackd_, 20);
    }
    if (hadPreviousServer_)
        setenv("JACK_DEFAULT_SERVER", previousServer_.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

int VanishingJackServer::runProgram(const std::function<int(const std::function<bool()>& stopServer)>& program,
                                    int seconds) {
    const pid_t jackd = jackd_;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        const auto stopServer = [jackd] {
            kill(jackd, SIGTERM);
            return jackServerAnswersWithin(false, 20);
        };
        _exit(program(stopServer));
    }
    const int status = waitFor(child, seconds);
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace sarnox::test
