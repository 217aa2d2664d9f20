// Turns processor faults (bad memory access, arithmetic traps) inside a guarded call into exceptions.
//
// Implementation notes: the handlers are installed once for the process with
// SA_ONSTACK (they run on the thread's alternate stack, so a stack overflow
// can be handled) and SA_NODEFER (the signal stays unblocked after we jump
// out of the handler; sigsetjmp does not save the mask, so no system call
// restores it). Each guarded call pushes a frame on a thread-local list; the
// handler jumps back to the innermost frame. The floating-point environment
// is saved at entry and restored after a fault, because the kernel gives the
// handler a default one (all traps masked, no flush-to-zero) and jumping out
// skips the restore that sigreturn would do.
#include "platform/FaultGuard.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace sarnox {

namespace {

struct GuardFrame {
    sigjmp_buf jump;
    GuardFrame* previous;
    std::fenv_t environment;
    volatile unsigned code;
    const void* volatile address;
};

const int guardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int guardedSignalCount = 4;
struct sigaction previousActions[guardedSignalCount];

/// Per-thread state. Trivial and constant-initialised, so that the handler
/// may touch it on any thread, a fresh one included, without the thread-local
/// set-up a destructor would need (which allocates: not for a signal handler).
struct ThreadState {
    GuardFrame* innermost;
    bool prepared;
    void* altStack;
    std::size_t altStackSize;
    std::uintptr_t stackLow;   // lowest usable address of the thread's stack
    std::uintptr_t stackGuard; // size of the guard area below it
};
static_assert(std::is_trivially_destructible_v<ThreadState>, "the signal handler reads it on any thread");

thread_local ThreadState threadState = {nullptr, false, nullptr, 0, 0, 0};

/// Frees the thread's alternate stack when the thread ends. Touched only by
/// prepareThread, never by the handler.
struct AltStackRelease {
    ~AltStackRelease() {
        ThreadState& state = threadState;
        if (!state.altStack) return;
        stack_t current;
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == state.altStack) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        std::free(state.altStack);
        state.altStack = nullptr;
    }
    bool armed = false;
};

thread_local AltStackRelease altStackRelease;

int indexOf(int signal) {
    for (int i = 0; i < guardedSignalCount; ++i) {
        if (guardedSignals[i] == signal) return i;
    }
    return -1;
}

unsigned codeOf(int signal, const siginfo_t* info) {
    switch (signal) {
    case SIGSEGV: {
        const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        const ThreadState& state = threadState;
        const std::uintptr_t margin = 64 * 1024 + state.stackGuard;
        if (state.stackLow && address < state.stackLow + 4096 && address + margin >= state.stackLow)
            return FaultCode::stackOverflow;
        return FaultCode::accessViolation;
    }
    case SIGBUS:
        return FaultCode::accessViolation;
    case SIGILL:
        return FaultCode::illegalInstruction;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV: return FaultCode::integerDivideByZero;
        case FPE_INTOVF: return FaultCode::integerOverflow;
        case FPE_FLTDIV: return FaultCode::floatDivideByZero;
        case FPE_FLTOVF: return FaultCode::floatOverflow;
        case FPE_FLTUND: return FaultCode::floatUnderflow;
        case FPE_FLTRES: return FaultCode::floatInexactResult;
        case FPE_FLTINV: return FaultCode::floatInvalidOperation;
        case FPE_FLTSUB: return FaultCode::arrayBoundsExceeded;
        default: return FaultCode::floatInvalidOperation;
        }
    default:
        return 0;
    }
}

/// A fault outside any guard: hand it to the handler that was there before, or
/// let the default action happen.
void passOn(int signal, siginfo_t* info, void* context) {
    const int index = indexOf(signal);
    const struct sigaction& previous = previousActions[index];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    // A fault caused by an instruction happens again on return, now with the
    // default action; a signal sent by a process must be raised again.
    if (info->si_code <= 0) raise(signal);
}

void onFault(int signal, siginfo_t* info, void* context) {
    GuardFrame* frame = threadState.innermost;
    // Only faults the processor raised (si_code > 0) are contained; a signal
    // another process sent keeps its normal effect.
    if (!frame || info->si_code <= 0) {
        passOn(signal, info, context);
        return;
    }
    frame->code = codeOf(signal, info);
    frame->address = info->si_addr;
    siglongjmp(frame->jump, 1);
}

std::once_flag handlersInstalled;

}  // namespace

const char* structuredExceptionText(unsigned code) {
    switch (code) {
    case FaultCode::accessViolation: return "Access Violation";
    case FaultCode::arrayBoundsExceeded: return "Array Bounds Exceeded";
    case FaultCode::floatDenormalOperand: return "Floating Point Denormal Operation";
    case FaultCode::floatDivideByZero: return "Floating Point Divide by Zero";
    case FaultCode::floatInvalidOperation: return "Floating Point Invalid Operation";
    case FaultCode::floatOverflow: return "Floating Point Overflow";
    case FaultCode::floatStackCheck: return "Floating Point Stack Over/Underflow";
    case FaultCode::floatUnderflow: return "Floating Point Underflow";
    case FaultCode::integerDivideByZero: return "Integer Divide by Zero";
    case FaultCode::integerOverflow: return "Integer Overflow";
    case FaultCode::stackOverflow: return "Stack Overflow";
    default: return "Unknown Exception";
    }
}

void translateStructuredException(unsigned code, const void* address) { throw HardwareFault(code, address); }

void FaultGuard::installHandlers() {
    std::call_once(handlersInstalled, [] {
        for (int i = 0; i < guardedSignalCount; ++i) {
            struct sigaction action {};
            action.sa_sigaction = &onFault;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
            sigemptyset(&action.sa_mask);
            sigaction(guardedSignals[i], &action, &previousActions[i]);
        }
    });
}

void FaultGuard::prepareThread() {
    ThreadState& state = threadState;
    if (state.prepared) return;
    installHandlers();

    // An alternate signal stack, unless the thread has one already (the
    // sanitizers set up their own).
    stack_t current;
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE)) {
        long minimum = sysconf(_SC_MINSIGSTKSZ);
        std::size_t size = 64 * 1024;
        if (minimum > 0 && static_cast<std::size_t>(minimum) * 4 > size) size = static_cast<std::size_t>(minimum) * 4;
        void* memory = std::malloc(size);
        if (memory) {
            stack_t stack{};
            stack.ss_sp = memory;
            stack.ss_size = size;
            if (sigaltstack(&stack, nullptr) == 0) {
                state.altStack = memory;
                state.altStackSize = size;
                altStackRelease.armed = true;  // its destructor now runs at thread exit
            } else {
                std::free(memory);
            }
        }
    }

    // The stack's bounds, to tell a stack overflow from other bad accesses.
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* low = nullptr;
        std::size_t size = 0;
        std::size_t guard = 0;
        if (pthread_attr_getstack(&attributes, &low, &size) == 0) state.stackLow = reinterpret_cast<std::uintptr_t>(low);
        if (pthread_attr_getguardsize(&attributes, &guard) == 0) state.stackGuard = guard;
        pthread_attr_destroy(&attributes);
    }
    state.prepared = true;
}

bool FaultGuard::isGuarding() { return threadState.innermost != nullptr; }

unsigned FaultGuard::callGuarded(void (*routine)(void*), void* context, const void** address) {
    ThreadState& state = threadState;
    if (!state.prepared) prepareThread();

    GuardFrame frame;
    frame.previous = state.innermost;
    frame.code = 0;
    frame.address = nullptr;
    std::fegetenv(&frame.environment);

    // Pops the frame however the call ends (return, exception or fault).
    struct Pop {
        ThreadState& state;
        GuardFrame& frame;
        ~Pop() { state.innermost = frame.previous; }
    } pop{state, frame};

    if (sigsetjmp(frame.jump, 0) != 0) {
        std::fesetenv(&frame.environment);
        *address = frame.address;
        return frame.code;
    }
    state.innermost = &frame;
    routine(context);
    return 0;
}

}  // namespace sarnox
