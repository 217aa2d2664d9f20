// A throw-away HTTP server on 127.0.0.1 for download tests, serving a temporary folder.
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

// The spawned python3 gets this process's environment, which by then has no proxy variables.
extern char** environ;

namespace sarnox::test {
namespace {

/// Reads the server's first line ("PORT <n>"); gives up after the time-out
/// (python starts in well under a second; the poll returns as soon as it speaks).
std::string readFirstLine(int fd, int timeoutMs) {
    std::string line;
    char c = 0;
    while (line.size() < 64) {
        pollfd poller{fd, POLLIN, 0};
        if (::poll(&poller, 1, timeoutMs) <= 0) break;
        if (::read(fd, &c, 1) != 1 || c == '\n') break;
        line.push_back(c);
    }
    return line;
}

// Each name appears in both lower and upper case, since programs may read either form.
const char* const proxyVariables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy",
                                      "ALL_PROXY",   "no_proxy",    "NO_PROXY"};

}  // namespace

HttpTestServer::HttpTestServer() {
    // These variables are cleared before the spawn, so neither the child nor this process's
    // downloads use a proxy; the destructor puts them back.
    for (const char* name : proxyVariables) {
        if (const char* value = std::getenv(name)) {
            savedProxyVariables_.emplace_back(name, value);
            ::unsetenv(name);
        }
    }
    const std::string script = std::string(GIZMOL_TEST_SOURCE_DIR) + "/support/http_test_server.py";
    const std::string folder = folder_.path().string();
    // The pipe carries the child's standard output back, so the first line the child prints can be
    // read here.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        error_ = "cannot make a pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write end becomes stdout, and both original ends are closed, so stdout is
    // its only copy of the pipe.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<std::string> arguments = {"python3", "-u", script, "--directory", folder};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(pipeFds[0]);
        error_ = "cannot start python3";
        return;
    }
    // The wait is up to 10 seconds; a silent or dead server gives a short or empty line.
    const std::string line = readFirstLine(pipeFds[0], 10000);
    ::close(pipeFds[0]);
    // rfind at position 0 checks for the prefix: "PORT 41235" gives 41235.
    if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
    // port_ stays 0 on every failure path, and running() reports that.
    if (port_ == 0) error_ = "the test server did not start: " + line;
}

HttpTestServer::~HttpTestServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // Only variables that were set get restored; ones that were unset at the start stay unset.
    for (const auto& [name, value] : savedProxyVariables_) ::setenv(name.c_str(), value.c_str(), 1);
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::addFile(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = folder_.file(name);
    // Parent folders are made first, so "a/b.ggrp" creates "a".
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string HttpTestServer::closedPortUrl(const std::string& path) {
    // A bound socket that does not listen keeps its port taken and refuses connections.
    static int fd = -1;
    static int port = 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Binding to port 0 lets the kernel choose a free loopback port, and getsockname then
        // reads back which one it chose.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace sarnox::test
