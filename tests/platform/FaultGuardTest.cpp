// Tests of the fault guard that turns hardware faults into exceptions.
#include <cfenv>
#include <csignal>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/FaultGuard.h"

namespace sarnox {
namespace {

// The faults themselves: kept out of the sanitizers' sight so that the
// processor, not a sanitizer check, reports them.
__attribute__((noinline, noipa, no_sanitize("address", "undefined"))) void writeToBadAddress() {
    // A low address, which the guard reports back through address() in the access test.
    volatile std::uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// The volatile operands keep the compiler from folding or dropping the division, so it happens at
// run time.
__attribute__((noinline, noipa, no_sanitize("undefined"))) int divideByZero() {
    volatile int zero = 0;
    volatile int one = 1;
    return one / zero;
}

// A floating division by zero traps only when FE_DIVBYZERO is enabled, as the arithmetic test
// does; otherwise it gives infinity.
__attribute__((noinline, noipa)) double floatDivideByZero() {
    volatile double zero = 0.0;
    volatile double one = 1.0;
    return one / zero;
}

// The frame is read after the call, so no optimisation turns the recursion into a loop.
__attribute__((noinline, noipa)) int recurseForever(int depth) {
    // The 512-byte frame gives each level a real share of the stack, so the thread's stack runs
    // out after a bounded depth.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    int deeper = recurseForever(depth + 1);
    frame[1] = static_cast<char>(deeper);
    return frame[0] + frame[1];
}

// Results of the faulting arithmetic go here, so that nothing optimises it away.
volatile double sink = 0.0;

// Runs the call under the guard and returns the fault's text, or "no fault" if it returns
// normally; other exception types pass through.
std::string faultText(void (*faulting)()) {
    try {
        FaultGuard::run(faulting);
    } catch (const HardwareFault& fault) {
        return fault.what();
    }
    return "no fault";
}

// translateStructuredException always throws; each listed code gives its text, and codes not in
// the table, 0 among them, give "Unknown Exception".
TEST(FaultGuardTest, TranslatorNamesEachFaultCode) {
    struct Case {
        unsigned code;
        const char* text;
    };
    const Case cases[] = {{0xC0000005, "Access Violation"},
                          {0xC000008C, "Array Bounds Exceeded"},
                          {0xC000008D, "Floating Point Denormal Operation"},
                          {0xC000008E, "Floating Point Divide by Zero"},
                          {0xC0000090, "Floating Point Invalid Operation"},
                          {0xC0000091, "Floating Point Overflow"},
                          {0xC0000092, "Floating Point Stack Over/Underflow"},
                          {0xC0000093, "Floating Point Underflow"},
                          {0xC0000094, "Integer Divide by Zero"},
                          {0xC0000095, "Integer Overflow"},
                          {0xC00000FD, "Stack Overflow"},
                          {0xC000008F, "Unknown Exception"},
                          {0, "Unknown Exception"}};
    for (const Case& c : cases) {
        try {
            translateStructuredException(c.code);
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.text) << std::hex << c.code;
        }
    }
}

// The fault carries its text, code and faulting address, and the guard is off again once the
// exception has left run.
TEST(FaultGuardTest, BadMemoryAccessBecomesAccessViolation) {
    try {
        FaultGuard::run(writeToBadAddress);
        ADD_FAILURE() << "no fault";
    } catch (const HardwareFault& fault) {
        EXPECT_STREQ(fault.what(), "Access Violation");
        EXPECT_EQ(fault.code(), FaultCode::accessViolation);
        EXPECT_EQ(fault.address(), reinterpret_cast<const void*>(16));
    }
    EXPECT_FALSE(FaultGuard::isGuarding());
    // The signal is not left blocked: the guard catches the next faults too.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(faultText(writeToBadAddress), "Access Violation");
}

TEST(FaultGuardTest, ArithmeticFaults) {
    EXPECT_EQ(faultText([] { sink = divideByZero(); }), "Integer Divide by Zero");
#if defined(__x86_64__) || defined(__i386__)
    // The trap is enabled only on x86 here; the check after the call shows the guard restores the
    // enabled-exception set it ran with.
    feenableexcept(FE_DIVBYZERO);
    EXPECT_EQ(faultText([] { sink = floatDivideByZero(); }), "Floating Point Divide by Zero");
    // The floating-point environment of the guarded call is back.
    EXPECT_EQ(fegetexcept(), FE_DIVBYZERO);
    // Traps are turned off again so later code can divide by zero without a signal.
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

TEST(FaultGuardTest, StackOverflowIsReported) {
    std::string text;
    // The recursion runs on its own thread, so only that thread's stack is exhausted while the
    // main thread goes on.
    std::thread worker([&] { text = faultText([] { sink = recurseForever(0); }); });
    worker.join();
    EXPECT_EQ(text, "Stack Overflow");
}

// A plain exception leaves run unchanged and clears isGuarding; an inner guard catches its own
// fault and leaves the outer one still guarding; a normal call runs to its end.
TEST(FaultGuardTest, OrdinaryExceptionsPassThroughAndGuardsNest) {
    EXPECT_THROW(FaultGuard::run([] { throw std::runtime_error("plain"); }), std::runtime_error);
    EXPECT_FALSE(FaultGuard::isGuarding());
    bool outerContinued = false;
    FaultGuard::run([&] {
        EXPECT_TRUE(FaultGuard::isGuarding());
        EXPECT_EQ(faultText(writeToBadAddress), "Access Violation");
        EXPECT_TRUE(FaultGuard::isGuarding());
        outerContinued = true;
    });
    EXPECT_TRUE(outerContinued);
    int result = 0;
    FaultGuard::run([&] { result = 42; });
    EXPECT_EQ(result, 42);
}

TEST(FaultGuardTest, EachThreadIsGuardedOnItsOwn) {
    std::string texts[3];
    std::thread workers[3];
    // texts is captured by reference and i by value, so each thread writes only its own slot.
    for (int i = 0; i < 3; ++i) workers[i] = std::thread([&texts, i] { texts[i] = faultText(writeToBadAddress); });
    for (auto& worker : workers) worker.join();
    for (const std::string& text : texts) EXPECT_EQ(text, "Access Violation");
}

// Even with the handlers installed, a fault or a raised SIGSEGV with no guard running still kills
// the process; EXPECT_DEATH runs each one in a child process.
TEST(FaultGuardDeathTest, FaultOutsideAGuardStillEndsTheProcess) {
    FaultGuard::installHandlers();
    EXPECT_DEATH(writeToBadAddress(), "");
    EXPECT_DEATH(std::raise(SIGSEGV), "");
}

}  // namespace
}  // namespace sarnox
