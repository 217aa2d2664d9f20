// Processor features and the operating-system description written to the log at start-up.
#pragma once

#include <string>

namespace sarnox {

/// True when the processor runs SSE2, SSE or MMX instructions (false on
/// processors without them). Any thread.
bool hasSse2();
bool hasSse();
bool hasMmx();

/// "Linux <release> (build <version>)" from uname, e.g.
/// "Linux 6.1.0-18-amd64 (build #1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1)";
/// "Unknown OS" when uname fails. Any thread.
std::string osVersionText();

/// The operating system as the window toolkit describes it here: the
/// kernel's name, release and machine ("Linux 6.1.0-18-amd64 x86_64", what
/// `uname -s -r -m` prints), read from uname without the child process the
/// toolkit starts for it; empty when uname fails. Any thread.
std::string osDescription();

/// The clock rate of the first processor in MHz as the system reports it, or 0
/// when it does not. Reads no time-stamp counter and waits for nothing. Any thread.
double processorMHz();

}  // namespace sarnox
