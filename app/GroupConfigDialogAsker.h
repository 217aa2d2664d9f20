// The group properties asker the shell installs: the modal GroupConfigDialog.
#pragma once

#include <array>

#include "patchbay/GroupPropertiesAsker.h"

namespace sarnox {

/// Asks through a modal GroupConfigDialog. GUI thread only.
class GroupConfigDialogAsker : public GroupPropertiesAsker {
public:
    bool ask(wxWindow* parent, GizmolGroup& group, GroupProperties& answer) override;

    /// The dialog's counts (sample, MIDI, frequency, magnitude inputs, then
    /// outputs) as a group's channel counts.
    static ChannelCounts toChannelCounts(const std::array<int, 8>& dialogCounts);
};

}  // namespace sarnox
