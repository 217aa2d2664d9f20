// The request to remove a link between two module channels, carried to the undoable commands.
#pragma once

#include "engine/LinkDescription.h"
#include "engine/Operation.h"

namespace sarnox {

class GizmolGroup;
class LinkCommandSubmitter;

/// Removes a link in a group through an undoable command: running it submits
/// the unlink command to the command processor, which removes the link
/// (GizmolGroup::removeLink) and keeps the command for undo.
class OperationGizmolsUnlink : public Operation {
public:
    /// The group shown in the patchbay, a copy of the cable's link, and where
    /// the command goes (neither owned; both outlive the run). GUI thread; takes no lock.
    OperationGizmolsUnlink(GizmolGroup& group, const LinkDescription& link, LinkCommandSubmitter& commands)
        : group_(group), link_(link), commands_(commands) {}

    /// Submits the unlink command; answers its result (false when the group
    /// holds no such link). GUI thread; takes the engine lock.
    bool execute() override;

    /// The link to remove. GUI thread; takes no lock.
    const LinkDescription& getLink() const { return link_; }

private:
    GizmolGroup& group_;
    LinkDescription link_;
    LinkCommandSubmitter& commands_;
};

}  // namespace sarnox
