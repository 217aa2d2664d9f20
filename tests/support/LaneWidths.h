// Running a test body with each register width of the side-by-side kernels.
#pragma once

#include "platform/WideLanes.h"

namespace sarnox::test {

/// Runs body(wide) with the four-lane kernels, then with the eight-lane ones
/// where the processor has them, and allows the eight-lane ones again after,
/// however body ends.
template <typename Body>
void forEachLaneWidth(Body&& body) {
    struct AllowWideAfter {
        ~AllowWideAfter() { WideLanes::allow(true); }
    } after;
    for (bool wide : {false, true}) {
        if (wide && !WideLanes::available()) continue;
        WideLanes::allow(wide);
        body(wide);
    }
}

}  // namespace sarnox::test
