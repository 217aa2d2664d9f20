// The plug-in query program run out of process on the test plug-ins, crashers and hangers included.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/TempDir.h"

#include "vst/VstTestSupport.h"
#include "vst/PluginQuery.h"

namespace sarnox::test {
namespace {

using Kind = PluginQueryResult::Kind;

PluginQueryResult query(const std::string& name, int timeoutMs = 20000) {
    // Runs the query program on the named test plug-in. The hang case passes 1000 ms in place of
    // the 20000 ms default.
    return runQueryProgram(GIZMOL_PLUGIN_QUERY_PATH, testPluginPath(name), timeoutMs);
}

TEST(PluginQueryTest, PluginsAnswerTheirIdentityAndNames) {
    const PluginQueryResult gain = query("gain");
    ASSERT_EQ(Kind::Plugin, gain.kind) << gain.failure;
    EXPECT_EQ("TGan", gain.uniqueId);
    EXPECT_EQ("Test Effect", gain.effectName);
    EXPECT_EQ("Test Product", gain.productName);
    EXPECT_EQ("Sarnox Tests", gain.vendor);
    EXPECT_FALSE(gain.isSynth);
    // The log row holds the id first in hex and then as four characters, followed by vendor,
    // effect name, product name and the numeric fields.
    EXPECT_EQ(",5447616e,TGan,Sarnox Tests,Test Effect,Test Product,1,2,2,0,0,0,0,0,1", gain.logRow);

    const PluginQueryResult synth = query("synth");
    ASSERT_EQ(Kind::Plugin, synth.kind);
    EXPECT_TRUE(synth.isSynth);

    // Id bytes that are zero or unprintable are shown as '_'.
    EXPECT_EQ("____", query("uniqueid-zero").uniqueId);
    EXPECT_EQ("A_B_", query("unprintable-id").uniqueId);
    // These three variants still load as plug-ins.
    EXPECT_EQ(Kind::Plugin, query("identify-zero").kind);
    EXPECT_EQ(Kind::Plugin, query("main-only").kind);
    EXPECT_EQ(Kind::Plugin, query("vstpluginmain-only").kind);
}

TEST(PluginQueryTest, LibrariesThatAreNoPluginAreSaidSo) {
    // Each of these is reported as NotPlugin rather than Failure, and leaves the id empty.
    for (const char* name : {"no-entry", "null-effect", "bad-magic", "identify-bad", "text-file"}) {
        SCOPED_TRACE(name);
        const PluginQueryResult result = query(name);
        EXPECT_EQ(Kind::NotPlugin, result.kind) << result.failure;
        EXPECT_EQ("", result.uniqueId);
    }
}

// The crashers fail in the call named in the environment, which the query program inherits.
class CrashInEnvironment {
public:
    // Overwrite flag 1 replaces any leftover value; the destructor removes the variable so later
    // queries run without a crash.
    explicit CrashInEnvironment(const char* call) { setenv("GIZMOL_TEST_PLUGIN_CRASH_IN", call, 1); }
    ~CrashInEnvironment() { unsetenv("GIZMOL_TEST_PLUGIN_CRASH_IN"); }
};

TEST(PluginQueryTest, CrashesHangsAndExitsBecomeFailures) {
    struct Case {
        const char* plugin;
        const char* call;
        const char* failure;
    };
    const Case cases[] = {
        {"crash-fault", "main", "Access Violation"},
        {"crash-divide", "identify", "Integer Divide by Zero"},
        {"crash-throw", "main", "test plug-in failure"},
        {"crash-fault", "open", "caused an error while trying to access its infos "},
        {"crash-fault", "canDo", "caused an error while trying to access its infos "},
        {"crash-fault", "close", "caused an error while unloading "},
        {"crash-fault", "unload", "caused an error while unloading "},
        {"crash-exit", "main", "exited with status 3"},
        {"crash-hang", "main", "did not answer within 1 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + " in " + c.call);
        CrashInEnvironment crash(c.call);
        // Only the hang case gets 1000 ms, which is why its message reads "1 seconds"; every other
        // case gets 20000 ms.
        const PluginQueryResult result = query(c.plugin, 1000 + (std::string(c.plugin) == "crash-hang" ? 0 : 19000));
        EXPECT_EQ(Kind::Failure, result.kind);
        // Faults in main or identify are named by their kind, a throw by its message, open and
        // canDo faults and close and unload faults by their stage, and an exit by its status.
        EXPECT_EQ(c.failure, result.failure);
    }
}

// True when the process is gone, or ended and waiting to be reaped by whoever adopted it.
bool processEnded(long pid) {
    // Reads the Linux /proc stat file; if it cannot be read, the process is taken as gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    // The state letter comes two characters after the last ')'. rfind is used because the command
    // name inside the parentheses may itself contain ')'. 'Z' means a zombie.
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

TEST(PluginQueryTest, PluginsThatPrintOrStartAHelperAnswerAndTheHelperEnds) {
    const PluginQueryResult prints = query("prints", 10000);
    EXPECT_EQ(Kind::Plugin, prints.kind) << prints.failure;
    EXPECT_EQ("TPrt", prints.uniqueId);

    TempDir folder;
    const std::string helperFile = folder.file("helper");
    // The helper's pid is read back from this file. The variable is removed straight after the
    // query so later runs do not see it.
    setenv("GIZMOL_TEST_PLUGIN_HELPER_FILE", helperFile.c_str(), 1);
    const PluginQueryResult forks = query("forks", 10000);
    unsetenv("GIZMOL_TEST_PLUGIN_HELPER_FILE");
    EXPECT_EQ(Kind::Plugin, forks.kind) << forks.failure;
    EXPECT_EQ("TFrk", forks.uniqueId);
    long helper = 0;
    std::ifstream(helperFile) >> helper;
    ASSERT_GT(helper, 0);
    // The query program's whole group went with it (the helper would sleep for a minute)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 10 ms for up to 20 s, since the helper may end some time after the query has
    // returned.
    while (!processEnded(helper) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(processEnded(helper)) << helper;
}

TEST(PluginQueryTest, AnswersEndByTheirLength) {
    const std::string text = formatQueryResult(PluginQueryResult());
    const std::string framed = frameQueryAnswer(text);
    std::string answer;
    // Every cut short of the full frame stays Partial. Once the frame is complete, the bytes after
    // it are ignored and the answer is exactly the original text.
    EXPECT_EQ(QueryAnswerState::Partial, takeQueryAnswer("", &answer));
    EXPECT_EQ(QueryAnswerState::Partial, takeQueryAnswer(framed.substr(0, framed.size() - 1), &answer));
    ASSERT_EQ(QueryAnswerState::Complete, takeQueryAnswer(framed + "trailing", &answer));
    EXPECT_EQ(text, answer);
    // These heads are refused as Broken: a non-numeric length line, an empty one, ten digits with
    // no newline, and a length over kMaxAnswerBytes.
    for (const std::string& bad : {std::string("x\n"), std::string("\n"), std::string("1234567890"),
                                   std::to_string(kMaxAnswerBytes + 1) + "\n"}) {
        EXPECT_EQ(QueryAnswerState::Broken, takeQueryAnswer(bad, &answer)) << bad;
    }
}

TEST(PluginQueryTest, AMissingProgramIsAFailure) {
    // A program that cannot be started gives Failure, not NotPlugin, and the message includes the
    // path.
    const PluginQueryResult result = runQueryProgram("/nonexistent/gizmol_plugin_query", testPluginPath("gain"), 5000);
    EXPECT_EQ(Kind::Failure, result.kind);
    EXPECT_EQ("could not start the plug-in query /nonexistent/gizmol_plugin_query", result.failure);
}

TEST(PluginQueryTest, AnswersSurviveTheirOwnFormatAndBadOnesAreRefused) {
    PluginQueryResult original;
    original.kind = Kind::Plugin;
    // A semicolon, embedded newlines and an empty vendor must survive the format and parse round
    // trip.
    original.uniqueId = "Ab;\n";
    original.effectName = "line\nbreak";
    original.vendor = "";
    original.isSynth = true;
    PluginQueryResult back;
    ASSERT_TRUE(parseQueryResult(formatQueryResult(original), &back));
    EXPECT_EQ(original.uniqueId, back.uniqueId);
    EXPECT_EQ(original.effectName, back.effectName);
    EXPECT_TRUE(back.isSynth);

    const std::string good = formatQueryResult(original);
    // Refused cases: empty text, the text missing its last byte, one extra byte, and a header with
    // an out-of-range kind.
    for (const std::string& bad : {std::string(), good.substr(0, good.size() - 1), good + "x",
                                   std::string("GIZMOL-QUERY 1\nkind 99999999\n")}) {
        EXPECT_FALSE(parseQueryResult(bad, &back));
    }
}

}  // namespace
}  // namespace sarnox::test
