// A user notifier for tests: records every box, question and progress dialog.
#include "support/RecordingNotifier.h"

namespace sarnox::test {

namespace {
// Every update appends its value to the notifier's progressValues, shared by all dialogs.
class RecordingProgress : public ProgressReporter {
public:
    RecordingProgress(std::vector<int>& values, int cancelAt) : values_(values), cancelAt_(cancelAt) {}
    bool update(int value, const std::string&) override {
        values_.push_back(value);
        // Answers false (cancel) once value reaches cancelAt_. For example, with cancelAt_ = 50,
        // update(49) continues and update(50) cancels; with -1 every update continues.
        return cancelAt_ < 0 || value < cancelAt_;
    }

private:
    // A reference into the notifier, so a reporter must be destroyed before the notifier that made
    // it.
    std::vector<int>& values_;
    int cancelAt_;
};
}  // namespace

// The notifier that install replaces is kept and installed again by the destructor.
RecordingNotifier::RecordingNotifier() : previous_(UserNotifier::install(this)) {}

RecordingNotifier::~RecordingNotifier() { UserNotifier::install(previous_); }

void RecordingNotifier::showMessage(MessageKind kind, const std::string& title, const std::string& text) {
    messages.push_back({kind, title, text});
}

bool RecordingNotifier::askYesNo(const std::string& title, const std::string& text) {
    // askYesNo receives no kind, so every question is recorded as Information.
    questions.push_back({MessageKind::Information, title, text});
    return answer_;
}

std::unique_ptr<ProgressReporter> RecordingNotifier::beginProgress(const std::string& title, const std::string& text,
                                                                   int maximum, bool) {
    progressTitles.push_back(title);
    progressTexts.push_back(text);
    progressMaximums.push_back(maximum);
    // cancelAt_ is copied when the dialog begins, so a later cancelProgressAt does not reach
    // dialogs already open.
    return std::make_unique<RecordingProgress>(progressValues, cancelAt_);
}

}  // namespace sarnox::test
