// The progress dialog in front of a download: the transfer runs beside it, Cancel ends it, the windows keep painting.
#pragma once

#include <memory>
#include <string>

#include "factory/UrlFetcher.h"

class wxWindowDisabler;

namespace sarnox {

class ProgressReporter;

/// While it lives, a cancellable progress dialog (UserNotifier::beginProgress)
/// stands in front of the program and every other window takes no input, so
/// that nothing starts another transfer or closes the program in the middle
/// of one; the windows still paint and their timers run. A download given
/// the options of withProgress() runs on a worker thread and reports to the
/// dialog (see FetchOptions::progress); closing the dialog cancels it as its
/// Cancel button does. GUI thread.
class TransferProgress {
public:
    /// The setting holding how many seconds a download may pass without
    /// receiving a byte before it fails (15 when unset or below 1).
    static constexpr const char* stallKey = "/transfer_stall_seconds";
    static constexpr long defaultStallSeconds = 15;

    /// Opens the dialog with the title and the text (the address, as a rule).
    TransferProgress(const std::string& title, const std::string& text);
    ~TransferProgress();
    TransferProgress(const TransferProgress&) = delete;
    TransferProgress& operator=(const TransferProgress&) = delete;

    /// The options with the stall limit of the setting and this dialog as their progress.
    FetchOptions withProgress(FetchOptions options);

    /// True once the user cancelled the transfer in the dialog.
    bool cancelled() const;

private:
    class Reporter;

    std::unique_ptr<wxWindowDisabler> disabler_;
    std::unique_ptr<Reporter> reporter_;
};

}  // namespace sarnox
