// Tests of downloads over HTTP against the loopback test server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "factory/UrlFetcher.h"
#include "support/HttpTestServer.h"

namespace sarnox {
namespace {

class UrlFetcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a running loopback server every test here is skipped, with the server's error as
        // the reason.
        if (!server_.running()) GTEST_SKIP() << server_.error();
    }

    /// Fetches and returns the failure, failing the test when the fetch succeeds.
    FetchError failureOf(const std::string& url, const FetchOptions& options = FetchOptions()) {
        // Only FetchError is caught; any other exception escapes and fails the test. A success
        // records a failure and returns a placeholder error.
        try {
            fetchUrl(url, options);
        } catch (const FetchError& error) {
            return error;
        }
        ADD_FAILURE() << url << " was fetched";
        return FetchError(FetchFailure::Other, "fetched");
    }

    test::HttpTestServer server_;
};

TEST_F(UrlFetcherTest, FetchesTheBytesOfADocumentAndFollowsRedirectsOnTheWeb) {
    // The explicit length is needed because the literal holds a NUL byte. Without it the string
    // would end after "binary".
    const std::string bytes("binary\0data\xFF", 12);
    server_.addFile("data.bin", bytes);
    EXPECT_EQ(fetchUrl(server_.url("/data.bin")), bytes);
    EXPECT_EQ(fetchUrl(server_.url("/redirect-to/data.bin")), bytes);
}

TEST_F(UrlFetcherTest, FailuresAreReportedAsSuchAndNeverAsADocument) {
    const FetchError missing = failureOf(server_.url("/missing.xml"));
    EXPECT_EQ(missing.failure(), FetchFailure::HttpStatus);
    EXPECT_EQ(missing.httpStatus(), 404);
    EXPECT_NE(std::string(missing.what()).find("404"), std::string::npos);

    EXPECT_EQ(failureOf(server_.url("/error-page")).httpStatus(), 500);
    // An empty body counts as a failure, not as an empty document.
    EXPECT_EQ(failureOf(server_.url("/empty")).failure(), FetchFailure::Empty);

    const FetchError closed = failureOf(test::HttpTestServer::closedPortUrl("/catalog.xml"));
    EXPECT_EQ(closed.failure(), FetchFailure::ConnectFailed);
    // Nothing listens on the closed port, so the connection itself fails.
    EXPECT_STREQ(closed.what(), "Could not connect to host");
}

TEST_F(UrlFetcherTest, OnlyHttpAndHttpsAreFetchedEvenThroughARedirect) {
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "/etc/hostname", ""}) {
        EXPECT_EQ(failureOf(url).failure(), FetchFailure::UnsupportedAddress) << url;
    }
    // A redirect to a file address is refused too, but as Other rather than UnsupportedAddress.
    EXPECT_EQ(failureOf(server_.url("/redirect-to-file")).failure(), FetchFailure::Other);
}

TEST_F(UrlFetcherTest, TheAnswerIsCappedInSize) {
    FetchOptions options;
    options.maxBytes = 1000;
    // The limit is inclusive: exactly 1000 bytes pass, whether or not the length is declared. One
    // more declared byte, or a longer undeclared stream, gives TooLarge.
    EXPECT_EQ(fetchUrl(server_.url("/declared-bytes/1000"), options).size(), 1000u);
    EXPECT_EQ(fetchUrl(server_.url("/undeclared-bytes/1000"), options).size(), 1000u);
    EXPECT_EQ(failureOf(server_.url("/declared-bytes/1001"), options).failure(), FetchFailure::TooLarge);
    EXPECT_EQ(failureOf(server_.url("/undeclared-bytes/200000"), options).failure(), FetchFailure::TooLarge);
}

TEST_F(UrlFetcherTest, AskedForTheFirstBytesOnlyALongerAnswerIsCutNotRefused) {
    FetchOptions options;
    options.maxBytes = 128;
    options.keepFirstBytesOnly = true;
    server_.addFile("long.txt", std::string(100, 'a') + std::string(5000, 'b'));
    const std::string start = fetchUrl(server_.url("/long.txt"), options);
    // Only the first 128 bytes are kept: the 100 'a' bytes and then 28 'b' bytes. An answer of 20
    // bytes, below the limit, comes back whole, and errors are still reported.
    EXPECT_EQ(start, std::string(100, 'a') + std::string(28, 'b'));
    EXPECT_EQ(fetchUrl(server_.url("/declared-bytes/200000"), options).size(), 128u);
    EXPECT_EQ(fetchUrl(server_.url("/declared-bytes/20"), options).size(), 20u);
    EXPECT_EQ(failureOf(server_.url("/error-page"), options).failure(), FetchFailure::HttpStatus);
    EXPECT_EQ(failureOf(server_.url("/empty"), options).failure(), FetchFailure::Empty);
}

TEST_F(UrlFetcherTest, TheGivenProxyOrElseTheSystemProxyIsUsed) {
    server_.addFile("data.bin", "data");
    const std::string closedProxy = test::HttpTestServer::closedPortUrl("");
    FetchOptions options;
    // The proxy is written as host and port without a scheme. An empty proxy falls back to the
    // system setting read from http_proxy, as the calls that follow show.
    options.proxy = closedProxy.substr(std::string("http://").size());  // "127.0.0.1:<port>"
    EXPECT_EQ(failureOf(server_.url("/data.bin"), options).failure(), FetchFailure::ConnectFailed);
    options.proxy = std::string();
    EXPECT_EQ(fetchUrl(server_.url("/data.bin"), options), "data");

    ::setenv("http_proxy", closedProxy.c_str(), 1);
    EXPECT_EQ(failureOf(server_.url("/data.bin")).failure(), FetchFailure::ConnectFailed);
    ::unsetenv("http_proxy");
    EXPECT_EQ(fetchUrl(server_.url("/data.bin")), "data");
}

TEST_F(UrlFetcherTest, ATransferThatReceivesNothingForTheStallLimitFailsWhileATrickleGoesOn) {
    FetchOptions options;
    options.stallTimeoutSeconds = 2;
    // Headers and ten of the thousand bytes announced, then nothing.
    const FetchError stalled = failureOf(server_.url("/stall/Drums.ggrp"), options);
    EXPECT_EQ(stalled.failure(), FetchFailure::TimedOut);
    // The message gives the configured stall limit in seconds.
    EXPECT_STREQ(stalled.what(), "Nothing arrived for 2 seconds");

    // A byte every fifth of a second, for longer than the stall limit in all: every byte counts.
    EXPECT_EQ(fetchUrl(server_.url("/trickle/15/Drums.ggrp"), options), std::string(15, 'x'));
}

}  // namespace
}  // namespace sarnox
