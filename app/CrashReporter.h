// The last line a crashing program writes to its log.
#pragma once

namespace sarnox {

/// Installs handlers for the fatal signals (segmentation fault, bus error,
/// floating-point and illegal-instruction faults, abort) on an alternate
/// stack, and a terminate handler for exceptions nobody caught. Each writes
/// "Severe Gizmol Crash Detected" to standard output (the log) and then lets
/// the default action end the process, so a core dump or a debugger still
/// sees the original fault. Called once at start-up. GUI thread.
void installCrashReporter();

/// The text the crash handlers write, without its line break.
constexpr const char* crashLine = "Severe Gizmol Crash Detected";

}  // namespace sarnox
