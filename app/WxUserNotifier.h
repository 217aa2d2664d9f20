// The user notifier of the GUI: modal message boxes, questions and progress dialogs of the window toolkit.
#pragma once

#include "platform/UserNotifier.h"

namespace sarnox {

/// Shows boxes over the top window: errors with the error icon, warnings
/// with the warning icon, results with the information icon, questions with
/// Yes and No; progress the user may cancel in a ProgressListenerDialog.
/// Installed by start-up. GUI thread.
class WxUserNotifier : public UserNotifier {
public:
    void showMessage(MessageKind kind, const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
    std::unique_ptr<ProgressReporter> beginProgress(const std::string& title, const std::string& text, int maximum,
                                                    bool canCancel) override;
};

}  // namespace sarnox
