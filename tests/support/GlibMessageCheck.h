// Fails the GUI tests on a GLib warning or critical (GTK, GDK, GObject, GLib) as they fail on a toolkit assertion.
#pragma once

namespace sarnox::test {

/// Installs the process's GLib log writer (once, before the toolkit starts).
/// Every message is still written as GLib writes it; one of level WARNING or
/// CRITICAL, from any domain and any thread, also fails the test running at
/// the time (a failure reading "GLib <level> in <domain>: <message>"), or,
/// when no test runs (the toolkit starting or ending), is counted for
/// glibWarningsOutsideTests.
void failTestsOnGlibWarnings();

/// How many warnings and criticals came while no test ran.
int glibWarningsOutsideTests();

}  // namespace sarnox::test
