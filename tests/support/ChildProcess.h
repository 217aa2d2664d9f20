// Waiting for a process a test started, with a deadline.
#pragma once

#include <sys/types.h>

namespace sarnox::test {

/// Waits up to `seconds` for the child `pid` to end; its wait status, or -1 when
/// it had to be killed at the deadline (it is reaped either way).
int waitForChild(pid_t pid, int seconds);

/// waitForChild's answer as the child's exit code: -1 when it was killed, ended by
/// a signal or never started (pid <= 0).
int exitCodeOfChild(pid_t pid, int seconds);

}  // namespace sarnox::test
