// A JACK server of one test's own that the test can stop while the program holds clients on it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace sarnox::test {

/// Starts jackd with the dummy driver under a server name of its own and points
/// JACK_DEFAULT_SERVER at it (the shared server of the JACK tests must live on);
/// the destructor stops the server if it still runs and restores the variable.
class VanishingJackServer {
public:
    VanishingJackServer();
    ~VanishingJackServer();
    VanishingJackServer(const VanishingJackServer&) = delete;
    VanishingJackServer& operator=(const VanishingJackServer&) = delete;

    /// The server answered after its start.
    bool started() const { return started_; }

    /// Runs `program` in a child process standing for the program: it is given
    /// stopServer() to call while it holds its clients. The child's exit code, or
    /// -1 when it was ended by a signal or did not end within `seconds`.
    int runProgram(const std::function<int(const std::function<bool()>& stopServer)>& program, int seconds);

private:
    std::string previousServer_;
    bool hadPreviousServer_ = false;
    pid_t jackd_ = -1;
    bool started_ = false;
};

/// Waits up to `seconds` until the JACK server of JACK_DEFAULT_SERVER answers, or no longer does.
bool jackServerAnswersWithin(bool answering, int seconds);

}  // namespace sarnox::test
