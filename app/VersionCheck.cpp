// The check for a newer version: reading the published version text and comparing it with the running one.
#include "app/VersionCheck.h"

#include <cstdlib>

#include "factory/UrlFetcher.h"
#include "platform/Log.h"

namespace sarnox {

namespace {

/// strtol's reading of the text, as an unsigned number.
unsigned long versionPart(const std::string& text) {
    return static_cast<unsigned long>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

VersionVerdict judgeVersionText(const std::string& text) {
    const std::size_t dot = text.find('.');
    const unsigned long major = versionPart(dot == std::string::npos ? text : text.substr(0, dot));
    const unsigned long minor = versionPart(dot == std::string::npos ? text : text.substr(dot + 1));
    if (major > runningMajorVersion || (major == runningMajorVersion && minor > runningMinorVersion))
        return VersionVerdict::NewerAvailable;
    if (major == runningMajorVersion && minor == runningMinorVersion) return VersionVerdict::Latest;
    return VersionVerdict::Unreleased;
}

const char* versionVerdictText(VersionVerdict verdict) {
    switch (verdict) {
        case VersionVerdict::NewerAvailable: return "New version available";
        case VersionVerdict::Latest: return "This is the latest version";
        case VersionVerdict::Unreleased: return "This is an unreleased version!";
    }
    return "";
}

FetchOptions versionFetchOptions() {
    FetchOptions options;
    options.connectTimeoutSeconds = 5;
    options.totalTimeoutSeconds = 15;
    options.maxBytes = 128;
    options.keepFirstBytesOnly = true;
    options.maxRedirects = 3;
    return options;
}

std::optional<std::string> fetchVersionText(const std::string& address, const FetchOptions& options) {
    if (address.empty()) return std::nullopt;
    try {
        return fetchUrl(address, options);
    } catch (const FetchError& error) {
        // The server answered with nothing: an empty version text.
        if (error.failure() == FetchFailure::Empty) return std::string();
        logLine("Version check: " + address + ": " + error.what());
        return std::nullopt;
    }
}

}  // namespace sarnox
