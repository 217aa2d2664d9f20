// A user notifier for tests: records every box, question and progress dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/UserNotifier.h"

namespace sarnox::test {

/// Installs itself for its lifetime and records what the program showed.
class RecordingNotifier : public UserNotifier {
public:
    struct Message {
        MessageKind kind;
        std::string title;
        std::string text;
    };

    RecordingNotifier();
    ~RecordingNotifier() override;

    void showMessage(MessageKind kind, const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
    std::unique_ptr<ProgressReporter> beginProgress(const std::string& title, const std::string& text, int maximum,
                                                    bool canCancel) override;

    /// Answer given to every later question.
    void answerQuestionsWith(bool yes) { answer_ = yes; }
    /// Progress dialogs report a cancel once they reach this value (-1: never).
    void cancelProgressAt(int value) { cancelAt_ = value; }

    std::vector<Message> messages;
    std::vector<Message> questions;
    std::vector<std::string> progressTitles;
    std::vector<std::string> progressTexts;
    std::vector<int> progressMaximums;
    std::vector<int> progressValues;

private:
    UserNotifier* previous_;
    bool answer_ = false;
    int cancelAt_ = -1;
};

}  // namespace sarnox::test
