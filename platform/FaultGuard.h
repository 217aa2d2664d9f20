// Turns processor faults (bad memory access, arithmetic traps) inside a guarded call into exceptions.
#pragma once

#include <exception>

namespace sarnox {

/// The fault codes the translator knows, with the values Windows gives them
/// (the names of the texts plug-ins and logs know).
namespace FaultCode {
constexpr unsigned accessViolation = 0xC0000005;
constexpr unsigned arrayBoundsExceeded = 0xC000008C;
constexpr unsigned floatDenormalOperand = 0xC000008D;
constexpr unsigned floatDivideByZero = 0xC000008E;
constexpr unsigned floatInexactResult = 0xC000008F;
constexpr unsigned floatInvalidOperation = 0xC0000090;
constexpr unsigned floatOverflow = 0xC0000091;
constexpr unsigned floatStackCheck = 0xC0000092;
constexpr unsigned floatUnderflow = 0xC0000093;
constexpr unsigned integerDivideByZero = 0xC0000094;
constexpr unsigned integerOverflow = 0xC0000095;
constexpr unsigned illegalInstruction = 0xC000001D;
constexpr unsigned stackOverflow = 0xC00000FD;
}  // namespace FaultCode

/// The text of a fault code: "Access Violation", "Integer Divide by Zero",
/// "Floating Point Divide by Zero", ...; "Unknown Exception" for any code
/// outside the table (the inexact-result code included). Any thread.
const char* structuredExceptionText(unsigned code);

/// A processor fault turned into an exception; what() is the fault's text.
class HardwareFault : public std::exception {
public:
    explicit HardwareFault(unsigned code, const void* address = nullptr) : code_(code), address_(address) {}
    const char* what() const noexcept override { return structuredExceptionText(code_); }
    /// The fault code (FaultCode).
    unsigned code() const { return code_; }
    /// The address the faulting access went to, when the system tells it.
    const void* address() const { return address_; }

private:
    unsigned code_;
    const void* address_;
};

/// Throws the HardwareFault of a code: the translator through which a fault
/// reaches the code that contains it. Any thread.
[[noreturn]] void translateStructuredException(unsigned code, const void* address = nullptr);

/// Runs calls with hardware faults turned into HardwareFault exceptions, so
/// that plug-ins and the processing thread can contain them.
///
/// A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) inside run() leaves the faulting
/// code at once: destructors of objects inside the call do not run, and locks
/// it held stay held, so the caller treats whatever the call touched as
/// broken (the audio callback latches its error state, a plug-in is
/// disabled). A fault outside any guarded call keeps its normal effect (the
/// handler that was there before, or the default action: the process ends).
///
/// The first guarded call on a thread sets up the thread (an alternate signal
/// stack, so that a stack overflow can be reported too); later calls make no
/// system call. A thread on a real-time path calls prepareThread() first.
class FaultGuard {
public:
    /// Installs the process's fault handlers (once; later calls do nothing).
    /// Any thread.
    static void installHandlers();

    /// Sets up the calling thread for guarded calls (handlers, alternate
    /// signal stack). Allocates; does nothing the second time. Any thread.
    static void prepareThread();

    /// Calls f(); a hardware fault inside becomes a HardwareFault thrown from
    /// here. Exceptions thrown by f pass through unchanged. Guards nest.
    /// Any thread after prepareThread(); the first call on a thread prepares it.
    template <typename F>
    static void run(F&& f) {
        auto call = [&f]() { f(); };
        using Call = decltype(call);
        const void* address = nullptr;
        unsigned code = callGuarded([](void* context) { (*static_cast<Call*>(context))(); }, &call, &address);
        if (code != 0) translateStructuredException(code, address);
    }

    /// True while the calling thread is inside run(). Any thread.
    static bool isGuarding();

private:
    /// Runs routine(context); 0 when it returned, else the fault code.
    static unsigned callGuarded(void (*routine)(void*), void* context, const void** address);
};

}  // namespace sarnox
