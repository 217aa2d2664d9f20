// What the program shows the user: message boxes, questions and progress, filled in by the GUI.
#include "platform/UserNotifier.h"

#include <string>

#include "platform/Log.h"

namespace sarnox {

namespace {

class SilentProgress : public ProgressReporter {
public:
    bool update(int, const std::string&) override { return true; }
};

/// Used until the GUI installs its own: writes messages to standard error.
class ConsoleNotifier : public UserNotifier {
public:
    void showMessage(MessageKind kind, const std::string& title, const std::string& text) override {
        const char* kindText = kind == MessageKind::Error ? "ERROR" : kind == MessageKind::Warning ? "WARNING" : "INFO";
        logErrorLine(std::string(kindText) + ": " + title + ": " + text);
    }
    bool askYesNo(const std::string& title, const std::string& text) override {
        logErrorLine("QUESTION: " + title + ": " + text + " (answered no)");
        return false;
    }
    std::unique_ptr<ProgressReporter> beginProgress(const std::string&, const std::string&, int, bool) override {
        return std::make_unique<SilentProgress>();
    }
};

ConsoleNotifier consoleNotifier;
UserNotifier* installed = nullptr;

}  // namespace

UserNotifier& UserNotifier::current() { return installed ? *installed : consoleNotifier; }

UserNotifier* UserNotifier::install(UserNotifier* notifier) {
    UserNotifier* previous = installed;
    installed = notifier;
    return previous;
}

}  // namespace sarnox
