// The check for a newer version: reading the published version text and comparing it with the running one.
#pragma once

#include <optional>
#include <string>

#include "factory/UrlFetcher.h"

namespace sarnox {

/// What the published version says about the running one.
enum class VersionVerdict {
    NewerAvailable,  ///< "New version available"
    Latest,          ///< "This is the latest version"
    Unreleased       ///< "This is an unreleased version!"
};

/// The running version: major 0, minor 5701.
constexpr unsigned long runningMajorVersion = 0;
constexpr unsigned long runningMinorVersion = 5701;

/// The configuration key holding the address of the published version text;
/// empty or absent: the check says that no server is set, and where to set it.
constexpr const char* versionCheckAddressKey = "/version_check_url";

/// Compares a published version text with the running version. The text is
/// split at its first "."; each part is read as a decimal number (leading
/// blanks and a sign allowed, 0 without digits) and taken as unsigned, so a
/// negative major number counts as a very large one. Without a "." both
/// numbers come from the whole text. Any text gives a verdict.
VersionVerdict judgeVersionText(const std::string& text);

/// The message box text of a verdict (not translated).
const char* versionVerdictText(VersionVerdict verdict);

/// The limits of the version text's download: at most 128 bytes kept, 5 s to
/// connect and 15 s in all, three redirects.
FetchOptions versionFetchOptions();

/// Fetches the published version text (http or https only) with the options.
/// Nothing when the address is empty or the download failed or was cancelled
/// (the reason is logged). Returns within the time-outs; not the processing
/// thread, the GUI thread when the options carry a progress dialog.
std::optional<std::string> fetchVersionText(const std::string& address,
                                            const FetchOptions& options = versionFetchOptions());

}  // namespace sarnox
