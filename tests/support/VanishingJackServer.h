// A JACK server of one test's own that the test can stop, or restart, while the program holds clients on it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace sarnox::test {

/// Starts jackd with the dummy driver under a server name of its own and points
/// JACK_DEFAULT_SERVER at it (the shared server of the JACK tests must live on);
/// the destructor stops the server if it still runs and restores the variable.
///
/// The program's part runs in a fresh process: the test program runs itself
/// again for the current test only, and in that run the server object stands
/// for the server its parent started (the JACK client library keeps state that
/// a forked child must not inherit).
class VanishingJackServer {
public:
    /// What the program run by runProgram does to the server.
    enum class Fate { Stopped, Restarted };
    /// The program's part: given goAway (see runProgram), its exit code.
    using Program = std::function<int(const std::function<bool()>& goAway)>;

    /// A server running at that sample rate (the shared one runs at 44100 Hz).
    explicit VanishingJackServer(int sampleRateHz = 44100);
    ~VanishingJackServer();
    VanishingJackServer(const VanishingJackServer&) = delete;
    VanishingJackServer& operator=(const VanishingJackServer&) = delete;

    /// The server answered after its start.
    bool started() const { return started_; }

    /// Runs `program` in a process of its own standing for the program: it is
    /// given goAway(), which stops the server (and with Fate::Restarted starts a
    /// new one of the same name) while the program holds its clients, true when
    /// the server went (and came back). The program's exit code, or -1 when it
    /// was ended by a signal or did not end within `seconds`. In the program's
    /// own process this runs `program` when `fate` is the one asked for, ends the
    /// process with its result, and returns 0 for the other fates.
    int runProgram(Fate fate, const Program& program, int seconds);

    /// Runs `program` once for each fate, each time on a server of its own, and
    /// expects it to end with 0; `whenNot` says what an answer of -1 means.
    static void expectEachFateEndsCleanly(const Program& program, int seconds, const char* whenNot);

private:
    std::string previousServer_;
    bool hadPreviousServer_ = false;
    bool programSide_ = false;
    pid_t jackd_ = -1;
    int sampleRateHz_ = 44100;
    bool started_ = false;
};

/// Waits up to `seconds` until the JACK server of JACK_DEFAULT_SERVER answers, or no longer does.
bool jackServerAnswersWithin(bool answering, int seconds);

}  // namespace sarnox::test
