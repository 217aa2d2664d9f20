// What the program shows the user: message boxes, questions and progress, filled in by the GUI.
#pragma once

#include <memory>
#include <string>

namespace sarnox {

/// Icon and purpose of a message box.
enum class MessageKind { Error, Warning, Information };

/// A progress dialog in front of a long task. GUI thread.
class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;

    /// Shows the value (0 to the maximum given when the dialog opened) and
    /// optionally a new text. False when the user asked to cancel.
    virtual bool update(int value, const std::string& text = std::string()) = 0;
};

/// Boxes, questions and progress dialogs. Everything below the GUI reaches the
/// user through the installed notifier only, so it builds and tests without a
/// display; the GUI installs one that opens modal boxes, tests install one that
/// records what was shown. Without one installed, messages go to standard error
/// and questions are answered "no".
class UserNotifier {
public:
    virtual ~UserNotifier() = default;

    /// Shows a modal message box. GUI thread.
    virtual void showMessage(MessageKind kind, const std::string& title, const std::string& text) = 0;

    /// Asks a yes/no question; true for yes. GUI thread.
    virtual bool askYesNo(const std::string& title, const std::string& text) = 0;

    /// Opens a progress dialog with a maximum value; it closes when the
    /// returned object is destroyed. GUI thread.
    virtual std::unique_ptr<ProgressReporter> beginProgress(const std::string& title, const std::string& text,
                                                            int maximum, bool canCancel) = 0;

    /// The notifier in use. GUI thread.
    static UserNotifier& current();

    /// Installs a notifier (not owned; null restores the default) and returns
    /// the previous one. GUI thread.
    static UserNotifier* install(UserNotifier* notifier);

    /// Shorthands for current().showMessage(...).
    static void error(const std::string& title, const std::string& text) {
        current().showMessage(MessageKind::Error, title, text);
    }
    static void warning(const std::string& title, const std::string& text) {
        current().showMessage(MessageKind::Warning, title, text);
    }
    static void information(const std::string& title, const std::string& text) {
        current().showMessage(MessageKind::Information, title, text);
    }
};

}  // namespace sarnox
