// A notifier for the fuzz targets: every box and question answered silently, no progress dialog.
#pragma once

#include <memory>
#include <string>

#include "platform/UserNotifier.h"

namespace sarnox {

/// Shows nothing, answers No to every question and opens no progress dialog.
class SilentNotifier : public UserNotifier {
public:
    void showMessage(MessageKind, const std::string&, const std::string&) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    std::unique_ptr<ProgressReporter> beginProgress(const std::string&, const std::string&, int, bool) override {
        return nullptr;
    }
};

}  // namespace sarnox
