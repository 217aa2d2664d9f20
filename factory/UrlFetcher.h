// Downloading a document over HTTP or HTTPS into memory, with time and size limits, optionally behind a progress dialog.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace sarnox {

class ProgressReporter;

/// Why a download failed.
enum class FetchFailure {
    UnsupportedAddress,  ///< not an http:// or https:// address
    ProxyNotResolved,    ///< "Could not resolve proxy"
    HostNotResolved,     ///< "Could not resolve host"
    ConnectFailed,       ///< "Could not connect to host"
    TimedOut,            ///< the connection or the whole transfer took too long, or nothing arrived for a while
    TooLarge,            ///< the answer is larger than allowed
    HttpStatus,          ///< the server answered with an error status (400 and above)
    Empty,               ///< the server sent nothing
    Other,               ///< any other failure of the transfer (TLS, redirect to another scheme, ...)
    Cancelled,           ///< the user cancelled it in its progress dialog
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

/// The maximum a progress dialog in front of a download is opened with: the
/// download reports the share received in thousandths (0 while the length is
/// unknown), and this maximum once it has ended.
constexpr int fetchProgressMaximum = 1000;

/// Limits and settings of one download.
struct FetchOptions {
    long connectTimeoutSeconds = 15;
    long totalTimeoutSeconds = 120;
    /// A transfer during which not one byte arrives for this long fails with
    /// TimedOut; 0: no such limit.
    long stallTimeoutSeconds = 15;
    std::size_t maxBytes = static_cast<std::size_t>(16) << 20;
    /// A longer answer: false fails with TooLarge, true keeps its first maxBytes
    /// bytes and ends the transfer there (for short texts of which only the
    /// start matters).
    bool keepFirstBytesOnly = false;
    long maxRedirects = 5;
    /// The proxy to use ("host:port"); unset: the system's (detectProxy), empty: none.
    std::optional<std::string> proxy;
    /// A progress dialog (opened with fetchProgressMaximum, not owned). When
    /// set, the transfer runs on a worker thread of its own while the calling
    /// thread reports its progress here about twenty times a second; the
    /// dialog's window system handles its events meanwhile. An update that
    /// answers false cancels the transfer, which then ends within a tenth of
    /// a second with FetchFailure::Cancelled.
    ProgressReporter* progress = nullptr;
};

/// Downloads the document at an http:// or https:// address and returns its
/// bytes. Redirects are followed to http and https addresses only. Throws
/// FetchError when the transfer fails, stalls, is cancelled, the server
/// answers with an error status, sends nothing, or sends more than maxBytes
/// (unless only the first bytes are asked for); a failed download is never
/// handed on as an empty or partial document. Returns when the transfer ends;
/// any thread but the processing thread, the GUI thread when a progress
/// dialog is given.
std::string fetchUrl(const std::string& url, const FetchOptions& options = FetchOptions());

}  // namespace sarnox
