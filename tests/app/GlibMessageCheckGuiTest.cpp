// The GUI harness fails a test on a GLib warning or critical, whichever way and on whichever thread it is raised.
#include <thread>

#include <glib.h>
#include <gtest/gtest-spi.h>

#include "support/GuiTestApp.h"

namespace sarnox::test {
namespace {

TEST(GlibMessageCheckTest, WarningsAndCriticalsFailTheTestRunningAndLowerLevelsDoNot) {
    // Plain messages (GTK's own and g_return_if_fail's criticals go this way)
    EXPECT_NONFATAL_FAILURE(g_log("Gtk", G_LOG_LEVEL_CRITICAL, "gtk_probe: assertion 'width > 0' failed"),
                            "GLib CRITICAL in Gtk: gtk_probe: assertion 'width > 0' failed");
    EXPECT_NONFATAL_FAILURE(g_log("Gdk", G_LOG_LEVEL_WARNING, "probe %d", 7), "GLib WARNING in Gdk: probe 7");
    // Structured messages
    EXPECT_NONFATAL_FAILURE(g_log_structured("GLib-GObject", G_LOG_LEVEL_WARNING, "MESSAGE", "structured probe"),
                            "GLib WARNING in GLib-GObject: structured probe");
    // From another thread (GLib's own workers, the toolkit's helpers)
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        std::thread([] { g_log("GLib-GIO", G_LOG_LEVEL_CRITICAL, "thread probe"); }).join(),
        "GLib CRITICAL in GLib-GIO: thread probe");
    // Messages below warnings are only written
    g_log("Gtk", G_LOG_LEVEL_MESSAGE, "message probe");
    g_log("Gtk", G_LOG_LEVEL_INFO, "info probe");
    g_log("Gtk", G_LOG_LEVEL_DEBUG, "debug probe");
}

}  // namespace
}  // namespace sarnox::test
