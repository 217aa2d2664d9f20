// Asking for a group's properties through the modal dialog.
#include "app/GroupConfigDialogAsker.h"

#include <algorithm>

#include "editors/GroupConfigDialog.h"

namespace sarnox {

// Dialog indexes 0 to 3 are the inputs of sample, MIDI, frequency and magnitude, 4 to 7 their
// outputs; they are passed as an input, output pair per kind. Negative values become 0, so an
// index 3 of -1 gives 0 magnitude inputs.
ChannelCounts GroupConfigDialogAsker::toChannelCounts(const std::array<int, 8>& c) {
    auto n = [](int value) { return static_cast<std::uint32_t>(std::max(value, 0)); };
    return ChannelCounts::inLayoutOrder(n(c[0]), n(c[4]), n(c[1]), n(c[5]), n(c[2]), n(c[6]), n(c[3]), n(c[7]));
}

bool GroupConfigDialogAsker::ask(wxWindow* parent, GizmolGroup& group, GroupProperties& answer) {
    GroupConfigDialog dialog(parent, group);
    // Any result other than OK returns false with answer left untouched.
    if (dialog.ShowModal() != GroupConfigDialog::kOkId) return false;
    answer.counts = toChannelCounts(dialog.getIOCounts());
    answer.author = dialog.getAuthor();
    answer.name = dialog.getName();
    dialog.getVersion(answer.versionMajor, answer.versionMinor);
    return true;
}

}  // namespace sarnox
