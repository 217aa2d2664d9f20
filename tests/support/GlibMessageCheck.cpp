// The GUI harness's GLib log writer: a warning or a critical fails the test running.
//
// Implementation notes. GLib hands every message to the one writer of the
// process: structured messages directly, and plain g_log messages (GTK's,
// GDK's, GObject's, and the criticals of g_return_if_fail) through its
// default handler, unless a library set a handler of its own for the domain,
// which none of the libraries the programs link does. So the writer sees them
// all, from whatever thread raised them. GLib allows one writer per process:
// wxWidgets installs one of its own only when a program asks it to filter
// GTK's messages, which ours never does.
#include "support/GlibMessageCheck.h"

#include <atomic>
#include <cstring>
#include <string>

#include <glib.h>
#include <gtest/gtest.h>

namespace sarnox::test {

namespace {

std::atomic<int> outsideTests{0};

std::string fieldString(const GLogField* fields, gsize count, const char* key) {
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, key) != 0 || !fields[i].value) continue;
        const auto* text = static_cast<const char*>(fields[i].value);
        return fields[i].length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(fields[i].length));
    }
    return std::string();
}

GLogWriterOutput checkMessage(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        const char* levelName = (level & G_LOG_LEVEL_CRITICAL) ? "CRITICAL" : "WARNING";
        const std::string domain = fieldString(fields, count, "GLIB_DOMAIN");
        const std::string message = fieldString(fields, count, "MESSAGE");
        if (::testing::UnitTest::GetInstance()->current_test_info()) {
            ADD_FAILURE() << "GLib " << levelName << " in " << (domain.empty() ? "(no domain)" : domain) << ": "
                          << message;
        } else {
            ++outsideTests;
        }
    }
    return g_log_writer_default(level, fields, count, nullptr);
}

}  // namespace

void failTestsOnGlibWarnings() { g_log_set_writer_func(checkMessage, nullptr, nullptr); }

int glibWarningsOutsideTests() { return outsideTests.load(); }

}  // namespace sarnox::test
