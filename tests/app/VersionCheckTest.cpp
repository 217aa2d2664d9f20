// The version check: the published text compared with the running version, and fetched from a loopback server.
#include <string>

#include <gtest/gtest.h>

#include "app/VersionCheck.h"
#include "support/HttpTestServer.h"

namespace sarnox::test {
namespace {

// Each text is judged against the running version, which these cases take to be 0.5701: an equal
// version gives Latest, a higher one NewerAvailable, and a lower or unreadable one Unreleased.
TEST(VersionCheckTest, EveryTextGivesAVerdictAgainstZeroPoint5701) {
    struct Case {
        const char* text;
        VersionVerdict verdict;
    };
    // Minor numbers compare as whole numbers, not as decimal fractions: "0.12" has minor 12, which
    // is below 5701, so it is Unreleased, while "0.5702" is newer.
    const Case cases[] = {
        {"0.5701", VersionVerdict::Latest},
        {" 0.5701\n", VersionVerdict::Latest},
        {"+0.5701 and more", VersionVerdict::Latest},
        {"0.5702", VersionVerdict::NewerAvailable},
        {"1.0", VersionVerdict::NewerAvailable},
        {"1", VersionVerdict::NewerAvailable},  // no ".": both numbers are 1
        {"-1.0", VersionVerdict::NewerAvailable},  // a negative major number counts as a very large one
        {"0.-3", VersionVerdict::NewerAvailable},
        {"0.5700", VersionVerdict::Unreleased},
        {"0.12", VersionVerdict::Unreleased},
        {"", VersionVerdict::Unreleased},
        {"not a version", VersionVerdict::Unreleased},
        {"<html>0.9999</html>", VersionVerdict::NewerAvailable},  // "<html>0" reads as 0
        {"v0.5701", VersionVerdict::Latest},
        {"5701", VersionVerdict::NewerAvailable},  // no ".": major 5701
        {"0.99999999999999999999999", VersionVerdict::NewerAvailable},
    };
    // The text is printed in quotes after a failure, so the failing case is named even when it is
    // blank or only spaces.
    for (const Case& c : cases) EXPECT_EQ(judgeVersionText(c.text), c.verdict) << '"' << c.text << '"';
    EXPECT_STREQ(versionVerdictText(VersionVerdict::Latest), "This is the latest version");
    EXPECT_STREQ(versionVerdictText(VersionVerdict::NewerAvailable), "New version available");
    EXPECT_STREQ(versionVerdictText(VersionVerdict::Unreleased), "This is an unreleased version!");
}

TEST(VersionCheckTest, TheTextIsFetchedOverHttpAndCutAt128Bytes) {
    HttpTestServer server;
    // If the loopback server is not listening, the test is skipped with the server's error rather
    // than failed.
    if (!server.running()) GTEST_SKIP() << server.error();
    server.addFile("version", "0.5701");
    // Six bytes of version and 1000 spaces make 1006 bytes, of which the fetch keeps the first
    // 128.
    server.addFile("long", "0.6000" + std::string(1000, ' '));
    EXPECT_EQ(fetchVersionText(server.url("/version")), std::optional<std::string>("0.5701"));
    const std::optional<std::string> cut = fetchVersionText(server.url("/long"));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->size(), 128u);
    // The kept 128 bytes still begin with "0.6000", so the cut text is still judged newer.
    EXPECT_EQ(judgeVersionText(*cut), VersionVerdict::NewerAvailable);
    // An empty body gives an empty text, which differs from a failed fetch, where there is no
    // value at all.
    EXPECT_EQ(fetchVersionText(server.url("/empty")), std::optional<std::string>(""));

    // An empty address, a port nothing listens on, a path the server lacks and a file URL each
    // give no value.
    for (const std::string& address : {std::string(), HttpTestServer::closedPortUrl("/version"),
                                       server.url("/missing"), std::string("file:///etc/hostname")})
        EXPECT_FALSE(fetchVersionText(address).has_value()) << address;
}

}  // namespace
}  // namespace sarnox::test
