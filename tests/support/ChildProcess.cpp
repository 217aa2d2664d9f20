// Waiting for a process a test started, with a deadline.
#include "support/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace sarnox::test {

int waitForChild(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, and the loop checks again every
    // 5 ms.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // After SIGKILL, a blocking waitpid reaps the child so that no zombie is left.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

int exitCodeOfChild(pid_t pid, int seconds) {
    if (pid <= 0) return -1;
    const int status = waitForChild(pid, seconds);
    // Exit 3 gives 3; a kill at the deadline or death by a signal gives -1.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sarnox::test
