// The undoable change of a group's properties and channels, with its links remapped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ChannelCounts.h"
#include "engine/ChannelInfo.h"
#include "engine/LinkDescription.h"
#include "patchbay/CommandBase.h"
#include "patchbay/GroupPropertiesAsker.h"

namespace sarnox {

/// "Edit group properties": the first Do asks for the group's properties
/// (GroupPropertiesAsker, over the patchbay); a cancel makes it answer false.
/// Do sets author, version and (when it differs) name; for a group inside
/// another one it also gives the group the new channel counts and remaps the
/// links on its connectors, outside (in the parent) and inside: a link keeps
/// its channel when the new channels still have one of the same kind with the
/// same index within the kind; a link whose channel is gone is dropped. Undo
/// puts the old properties, counts and links back. The root group changes only
/// its name, author and version.
///
/// The channel change holds the engine lock (no block runs, so the group is
/// idle) with the group inactive; afterwards the patchbay shows the group it
/// showed when the command was made, rebuilt. Holds groups by unique id.
/// GUI thread only.
class EditGroupCommand : public CommandBase {
public:
    EditGroupCommand(GizmolGroup& group, Patchbay* patchbay);

    /// False when the group is gone or the properties were cancelled.
    bool Do() override;
    /// False when the group is gone.
    bool Undo() override;

    /// Which end of a link the group is.
    enum class Side { Producer, Listener };
    /// Rewrites the links on the group's side through the channel map from
    /// `oldChannels` to `newChannels` (same kind, same index within the kind)
    /// and appends those that keep a channel to `out`; links where the group
    /// is not on that side are left out.
    static void remapLinks(const std::vector<ChannelInfo>& oldChannels, const std::vector<ChannelInfo>& newChannels,
                           const std::vector<LinkDescription>& links, const std::string& groupId, Side side,
                           std::vector<LinkDescription>& out);

    /// The counts of the channel list by kind, into the given side of `counts`.
    static void countChannels(const std::vector<ChannelInfo>& channels, bool inputs, ChannelCounts& counts);

private:
    /// Gives the group `counts`, taking down `oldOuter`/`oldInner` and making
    /// `newOuter`/`newInner` (parent's and group's links) in one locked step.
    void changeChannels(GizmolGroup& group, GizmolGroup& parent, const ChannelCounts& counts,
                        const std::vector<LinkDescription>& oldOuter, const std::vector<LinkDescription>& oldInner,
                        const std::vector<LinkDescription>* newOuter, const std::vector<LinkDescription>* newInner);
    /// Shows the group shown when the command was made again, rebuilt.
    void showAgain();

    std::string groupId_;
    std::string shownId_;
    bool top_;
    bool asked_ = false;
    std::string oldAuthor_;
    std::string oldName_;
    std::uint16_t oldMajor_ = 1;
    std::uint16_t oldMinor_ = 0;
    GroupProperties properties_;
    ChannelCounts oldCounts_;
    std::vector<ChannelInfo> oldInputs_;
    std::vector<ChannelInfo> oldOutputs_;
    std::vector<LinkDescription> externalLinks_;
    std::vector<LinkDescription> internalLinks_;
    std::vector<LinkDescription> remappedExternal_;
    std::vector<LinkDescription> remappedInternal_;
};

}  // namespace sarnox
