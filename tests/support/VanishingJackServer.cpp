// A JACK server that a test starts and stops, and the test program run again as the program that loses it.
#include "support/VanishingJackServer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/JackServer.h"
#include "support/ChildProcess.h"

extern char** environ;

namespace sarnox::test {

namespace {

// What the test's own run tells the program's run.
constexpr const char* kServerVariable = "GIZMOL_VANISHING_SERVER";
constexpr const char* kJackdVariable = "GIZMOL_VANISHING_JACKD";
constexpr const char* kFateVariable = "GIZMOL_VANISHING_FATE";
constexpr const char* kRateVariable = "GIZMOL_VANISHING_RATE";

/// Starts a process with these arguments and the current environment; its id, or -1.
pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

/// jackd with the dummy driver at the sample rate under the current JACK_DEFAULT_SERVER,
/// ended with the process that started it (a run killed at its deadline leaves no server
/// behind); its process id, or -1.
pid_t spawnServer(int sampleRateHz) {
    const std::string rate = std::to_string(sampleRateHz);
    const pid_t starter = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid < 0 ? -1 : pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != starter) _exit(127);
    execlp("jackd", "jackd", "--no-realtime", "-d", "dummy", "-r", rate.c_str(), "-p", "256",
           static_cast<char*>(nullptr));
    _exit(127);
}

/// Whether process `pid` (not necessarily ours to reap) has ended within `seconds`: gone, or
/// a zombie whose parent has not collected it yet. A JACK server that stopped answering may
/// still hold its name while it shuts down, and one started under that name then fails.
bool processEndedWithin(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
    for (;;) {
        std::ifstream stat(statPath);
        std::string line;
        if (!stat || !std::getline(stat, line)) return true;
        const std::size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) return true;
        const char state = line[nameEnd + 2];
        if (state == 'Z' || state == 'X') return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

const char* fateName(VanishingJackServer::Fate fate) {
    return fate == VanishingJackServer::Fate::Stopped ? "stopped" : "restarted";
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

VanishingJackServer::VanishingJackServer(int sampleRateHz) : sampleRateHz_(sampleRateHz) {
    if (const char* previous = std::getenv("JACK_DEFAULT_SERVER")) {
        previousServer_ = previous;
        hadPreviousServer_ = true;
    }
    if (const char* server = std::getenv(kServerVariable)) {
        // The program's run: the parent's server is already there.
        programSide_ = true;
        setenv("JACK_DEFAULT_SERVER", server, 1);
        const char* jackd = std::getenv(kJackdVariable);
        jackd_ = jackd ? static_cast<pid_t>(std::atol(jackd)) : -1;
        if (const char* rate = std::getenv(kRateVariable)) sampleRateHz_ = std::atoi(rate);
        started_ = jackd_ > 0;
        return;
    }
    static int servers = 0;
    const std::string name = "gizmol_vanishing_" + std::to_string(getpid()) + "_" + std::to_string(++servers);
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    jackd_ = spawnServer(sampleRateHz_);
    started_ = jackd_ > 0 && jackServerAnswersWithin(true, 20);
}

VanishingJackServer::~VanishingJackServer() {
    if (!programSide_ && jackd_ > 0) {
        kill(jackd_, SIGTERM);
        waitForChild(jackd_, 20);
    }
    if (hadPreviousServer_)
        setenv("JACK_DEFAULT_SERVER", previousServer_.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

int VanishingJackServer::runProgram(Fate fate, const Program& program, int seconds) {
    if (programSide_) {
        const char* asked = std::getenv(kFateVariable);
        if (!asked || std::string(asked) != fateName(fate)) return 0;
        pid_t restarted = -1;
        const pid_t jackd = jackd_;
        const int rate = sampleRateHz_;
        const auto goAway = [jackd, rate, fate, &restarted] {
            kill(jackd, SIGTERM);
            if (!jackServerAnswersWithin(false, 20)) return false;
            if (fate == Fate::Stopped) return true;
            if (!processEndedWithin(jackd, 20)) return false;
            restarted = spawnServer(rate);
            return restarted > 0 && jackServerAnswersWithin(true, 20);
        };
        const int code = program(goAway);
        if (restarted > 0) {
            kill(restarted, SIGTERM);
            waitForChild(restarted, 20);
        }
        std::fflush(nullptr);
        _exit(code);
    }

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return -1;
    setenv(kServerVariable, std::getenv("JACK_DEFAULT_SERVER"), 1);
    setenv(kJackdVariable, std::to_string(jackd_).c_str(), 1);
    setenv(kFateVariable, fateName(fate), 1);
    setenv(kRateVariable, std::to_string(sampleRateHz_).c_str(), 1);
    const pid_t child = spawn({"/proc/self/exe",
                               std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
    unsetenv(kServerVariable);
    unsetenv(kJackdVariable);
    unsetenv(kFateVariable);
    unsetenv(kRateVariable);
    if (child < 0) return -1;
    const int status = waitForChild(child, seconds);
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void VanishingJackServer::expectEachFateEndsCleanly(const Program& program, int seconds, const char* whenNot) {
    for (const Fate fate : {Fate::Stopped, Fate::Restarted}) {
        SCOPED_TRACE(fateName(fate));
        VanishingJackServer server;
        ASSERT_TRUE(server.started()) << "the test's JACK server did not start";
        EXPECT_EQ(server.runProgram(fate, program, seconds), 0) << "-1: " << whenNot;
    }
}

}  // namespace sarnox::test
