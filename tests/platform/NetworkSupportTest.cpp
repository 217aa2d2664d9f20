// Tests of the proxy settings and the download receive buffer.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/ProxySettings.h"
#include "platform/ReceiveBuffer.h"

namespace sarnox {
namespace {

const char* const proxyVariables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};

class ProxyTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : proxyVariables) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(ProxyTest, NoProxyGivesEmptyAndSaysSo) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(detectProxy(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Proxy detected : \n");
}

TEST_F(ProxyTest, HttpsProxyComesFirstAndCredentialsStayOutOfTheLog) {
    setenv("http_proxy", "http://plain:3128", 1);
    setenv("HTTPS_PROXY", "http://user:s3cr@t@proxy.example:8080/", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(detectProxy(), "http://user:s3cr@t@proxy.example:8080/");
    std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged, "Proxy detected : http://***@proxy.example:8080/\n");
    EXPECT_EQ(logged.find("s3cr"), std::string::npos);
}

TEST_F(ProxyTest, LaterVariablesServeWhenEarlierOnesAreEmpty) {
    setenv("https_proxy", "", 1);
    setenv("ALL_PROXY", "socks5://gate:1080", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(detectProxy(), "socks5://gate:1080");
    testing::internal::GetCapturedStdout();
}

TEST(ProxyRedactionTest, RemovesEverythingBeforeTheLastAtWhateverItHolds) {
    struct Case {
        const char* proxy;
        const char* logged;
    };
    for (const Case& c : {
             Case{"proxy:3128", "proxy:3128"},
             Case{"bob:pw@proxy:3128", "***@proxy:3128"},
             Case{"http://bob@proxy", "http://***@proxy"},
             Case{"http://bob:p@ss@proxy:3128/", "http://***@proxy:3128/"},
             // Characters that end an authority, inside the password.
             Case{"http://bob:pa/ss@proxy:3128", "http://***@proxy:3128"},
             Case{"http://bob:pa?ss@proxy:3128", "http://***@proxy:3128"},
             Case{"http://bob:pa#ss@proxy:3128", "http://***@proxy:3128"},
             Case{"socks5://b/o?b:#/@@gate:1080", "socks5://***@gate:1080"},
             // An "@" further on may belong to a password too: it is hidden as well.
             Case{"http://proxy/path@x", "http://***@x"},
             Case{"", ""},
         }) {
        EXPECT_EQ(redactProxyCredentials(c.proxy), c.logged) << c.proxy;
    }
}

TEST(ReceiveBufferTest, AppendsAndKeepsATerminatingZero) {
    ReceiveBuffer buffer;
    EXPECT_EQ(appendReceivedData("<catalog", 1, 8, &buffer), 8u);
    EXPECT_EQ(appendReceivedData("/>abcd", 2, 1, &buffer), 2u);
    EXPECT_EQ(buffer.size, 10u);
    EXPECT_STREQ(buffer.data, "<catalog/>");
    std::string big(100000, 'x');
    EXPECT_EQ(writeToReceiveBuffer(big.data(), 1, big.size(), &buffer), big.size());
    EXPECT_EQ(buffer.size, 100010u);
    EXPECT_EQ(buffer.data[buffer.size], '\0');
    EXPECT_EQ(std::memcmp(buffer.data, "<catalog/>xxx", 13), 0);
    freeReceiveBuffer(&buffer);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0u);
    freeReceiveBuffer(&buffer);
}

TEST(ReceiveBufferTest, NothingToAppendChangesNothing) {
    ReceiveBuffer buffer;
    EXPECT_EQ(appendReceivedData("abc", 1, 0, &buffer), 0u);
    EXPECT_EQ(appendReceivedData("abc", 0, 3, &buffer), 0u);
    EXPECT_EQ(buffer.data, nullptr);
    appendReceivedData("abc", 1, 3, &buffer);
    EXPECT_EQ(appendReceivedData("def", 3, 0, &buffer), 0u);
    EXPECT_STREQ(buffer.data, "abc");
    freeReceiveBuffer(&buffer);
}

TEST(ReceiveBufferTest, TransferPastTheCapOrOverflowingFails) {
    ReceiveBuffer buffer;
    buffer.maxSize = 10;
    EXPECT_EQ(appendReceivedData("0123456789", 1, 10, &buffer), 10u);  // exactly the cap
    EXPECT_EQ(appendReceivedData("x", 1, 1, &buffer), 0u);
    EXPECT_EQ(buffer.size, 10u);
    EXPECT_STREQ(buffer.data, "0123456789");
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2 + 1;
    EXPECT_EQ(appendReceivedData("x", huge, 2, &buffer), 0u);  // the product overflows
    EXPECT_EQ(appendReceivedData("x", 1, huge, &buffer), 0u);
    EXPECT_EQ(buffer.size, 10u);
    freeReceiveBuffer(&buffer);
    EXPECT_EQ(buffer.maxSize, 10u);
    EXPECT_EQ(ReceiveBuffer().maxSize, 64u * 1024u * 1024u);
}

}  // namespace
}  // namespace sarnox
