// One call into plug-in code, contained: processor faults and exceptions become a failure text.
#pragma once

#include <cfenv>
#include <exception>
#include <string>
#include <utility>

#include "platform/FaultGuard.h"

namespace sarnox {

/// Runs f() (a call into a plug-in) inside a FaultGuard, with the
/// floating-point environment (rounding, exception masks, flush-to-zero)
/// saved before and put back afterwards, whatever the plug-in changed.
/// True when the call returned; false when it faulted or threw, with the
/// fault's or exception's text in *failure. A fault leaves the plug-in
/// broken: the caller stops using it. Not on the processing thread (a failure
/// allocates its text; the processing path has its own guarded call).
/// GUI thread; takes no lock.
template <typename F>
bool callPlugin(F&& f, std::string* failure = nullptr) {
    std::fenv_t saved;
    std::fegetenv(&saved);
    try {
        FaultGuard::run(std::forward<F>(f));
        std::fesetenv(&saved);
        return true;
    } catch (const std::exception& e) {
        std::fesetenv(&saved);
        if (failure) *failure = e.what();
    } catch (...) {
        std::fesetenv(&saved);
        if (failure) *failure = "Unknown Exception";
    }
    return false;
}

}  // namespace sarnox
