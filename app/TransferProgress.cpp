// The progress dialog in front of a download.
#include "app/TransferProgress.h"

#include <wx/utils.h>
#include <wx/window.h>

#include "platform/AppConfig.h"
#include "platform/UserNotifier.h"

namespace sarnox {

/// The notifier's dialog, remembering whether it was cancelled.
class TransferProgress::Reporter : public ProgressReporter {
public:
    explicit Reporter(std::unique_ptr<ProgressReporter> dialog)
        : dialog_(std::move(dialog)), window_(dynamic_cast<wxWindow*>(dialog_.get())) {}

    bool update(int value, const std::string& text) override {
        // Closing the dialog only hides it: with the other windows taking no
        // input, the user would wait for the transfer with nothing to press.
        if (window_ && !cancelled_) {
            if (window_->IsShown()) wasShown_ = true;
            else if (wasShown_) cancelled_ = true;
        }
        if (!cancelled_ && !dialog_->update(value, text)) cancelled_ = true;
        return !cancelled_;
    }

    bool cancelled() const { return cancelled_; }

private:
    std::unique_ptr<ProgressReporter> dialog_;
    wxWindow* window_;  // the dialog as a window, when the GUI's notifier gave one
    bool wasShown_ = false;
    bool cancelled_ = false;
};

TransferProgress::TransferProgress(const std::string& title, const std::string& text)
    // The windows there are now take no input; the dialog made after them does.
    : disabler_(std::make_unique<wxWindowDisabler>()),
      reporter_(std::make_unique<Reporter>(
          UserNotifier::current().beginProgress(title, text, fetchProgressMaximum, true))) {}

TransferProgress::~TransferProgress() {
    // The dialog goes first, so that the window that had the focus gets it back.
    reporter_.reset();
    disabler_.reset();
}

FetchOptions TransferProgress::withProgress(FetchOptions options) {
    const long stall = AppConfig::instance().readLong(stallKey, defaultStallSeconds);
    options.stallTimeoutSeconds = stall >= 1 ? stall : defaultStallSeconds;
    options.progress = reporter_.get();
    return options;
}

bool TransferProgress::cancelled() const { return reporter_->cancelled(); }

}  // namespace sarnox
