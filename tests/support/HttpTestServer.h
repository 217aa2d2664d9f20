// A throw-away HTTP server on 127.0.0.1 for download tests, serving a temporary folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "support/TempDir.h"

namespace sarnox::test {

/// Starts tests/support/http_test_server.py (python3) on a free loopback port,
/// serving the files of its own temporary folder, and stops it when destroyed.
/// Besides the files it answers "/empty" (200, no body), "/error-page" and
/// "/error-page/<any>" (500, an HTML page), "/redirect-to-file" (to a file://
/// address), "/redirect-to/<path>" (to
/// <path> on itself), "/declared-bytes/<n>" and "/undeclared-bytes/<n>" (n
/// bytes with and without a length), "/trickle/<n>/<any>" (n bytes without a
/// length, one every fifth of a second) and "/stall/<any>" (the first 10 of
/// 1000 declared bytes, then nothing for half a minute or until the client
/// leaves). Requests are
/// answered side by side. Any other missing file gives 404.
/// While it lives, the proxy variables of the environment are cleared, so that
/// downloads that take the system proxy reach it directly.
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    /// True once the server listens; false when it could not start (see error()).
    bool running() const { return port_ != 0; }
    const std::string& error() const { return error_; }

    /// "http://127.0.0.1:<port>" followed by the path ("/catalog.xml").
    std::string url(const std::string& path) const;
    /// Puts a file into the served folder ("a/b.ggrp" makes the folder "a").
    void addFile(const std::string& name, const std::string& bytes) const;

    /// A loopback address on which nothing listens (connections are refused).
    static std::string closedPortUrl(const std::string& path);

private:
    std::vector<std::pair<std::string, std::string>> savedProxyVariables_;
    TempDir folder_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string error_;
};

}  // namespace sarnox::test
