// Fatal-signal and terminate handlers that write one line to the log before the process ends.
//
// Implementation notes: the signal handler runs on an alternate stack (a stack
// overflow must still be reported) and calls only async-signal-safe functions:
// write, sigaction and raise. SA_RESETHAND puts the default action back before
// the handler runs, so re-raising ends the process with the original signal.
#include "app/CrashReporter.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>

namespace sarnox {

namespace {

std::atomic<bool> reported{false};

void writeCrashLine() {
    if (reported.exchange(true)) return;
    static const char line[] = "Severe Gizmol Crash Detected\n";
    ssize_t ignored = ::write(STDOUT_FILENO, line, sizeof line - 1);
    (void)ignored;
}

void onFatalSignal(int signalNumber) {
    writeCrashLine();
    ::raise(signalNumber);
}

void onTerminate() {
    writeCrashLine();
    std::abort();
}

}  // namespace

void installCrashReporter() {
    static bool installed = false;
    if (installed) return;
    installed = true;

    // The alternate stack lives as long as the process.
    static char* altStack = new char[SIGSTKSZ > 65536 ? SIGSTKSZ : 65536];
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = SIGSTKSZ > 65536 ? SIGSTKSZ : 65536;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(signalNumber, &action, nullptr);

    std::set_terminate(onTerminate);
}

}  // namespace sarnox
