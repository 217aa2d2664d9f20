// Downloading a document over HTTP or HTTPS into memory, with time and size limits.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace sarnox {

/// Why a download failed.
enum class FetchFailure {
    UnsupportedAddress,  ///< not an http:// or https:// address
    ProxyNotResolved,    ///< "Could not resolve proxy"
    HostNotResolved,     ///< "Could not resolve host"
    ConnectFailed,       ///< "Could not connect to host"
    TimedOut,            ///< the connection or the whole transfer took too long
    TooLarge,            ///< the answer is larger than allowed
    HttpStatus,          ///< the server answered with an error status (400 and above)
    Empty,               ///< the server sent nothing
    Other,               ///< any other failure of the transfer (TLS, redirect to another scheme, ...)
};

/// A failed download; the message says why, for the user.
class FetchError : public std::runtime_error {
public:
    FetchError(FetchFailure failure, const std::string& message, long httpStatus = 0)
        : std::runtime_error(message), failure_(failure), httpStatus_(httpStatus) {}
    FetchFailure failure() const { return failure_; }
    /// The server's status for HttpStatus, else 0.
    long httpStatus() const { return httpStatus_; }

private:
    FetchFailure failure_;
    long httpStatus_;
};

/// Limits and settings of one download.
struct FetchOptions {
    long connectTimeoutSeconds = 15;
    long totalTimeoutSeconds = 120;
    std::size_t maxBytes = static_cast<std::size_t>(16) << 20;
    /// A longer answer: false fails with TooLarge, true keeps its first maxBytes
    /// bytes and ends the transfer there (for short texts of which only the
    /// start matters).
    bool keepFirstBytesOnly = false;
    long maxRedirects = 5;
    /// The proxy to use ("host:port"); unset: the system's (detectProxy), empty: none.
    std::optional<std::string> proxy;
};

/// Downloads the document at an http:// or https:// address and returns its
/// bytes. Redirects are followed to http and https addresses only. Throws
/// FetchError when the transfer fails, the server answers with an error
/// status, sends nothing, or sends more than maxBytes (unless only the first
/// bytes are asked for); a failed download is
/// never handed on as an empty or partial document. Blocks the calling thread
/// until the transfer ends; any thread but the processing thread.
std::string fetchUrl(const std::string& url, const FetchOptions& options = FetchOptions());

}  // namespace sarnox
