// The request to remove a link between two module channels, carried to the undoable commands.
#pragma once

#include "engine/LinkOperation.h"

namespace sarnox {

/// Removes a link in a group through an undoable command: running it submits
/// the unlink command to the command processor, which removes the link
/// (GizmolGroup::removeLink) and keeps the command for undo.
class OperationGizmolsUnlink : public LinkOperation {
public:
    /// The group shown in the patchbay, a copy of the cable's link, and where
    /// the command goes (neither owned; both outlive the run). GUI thread; takes no lock.
    OperationGizmolsUnlink(GizmolGroup& group, const LinkDescription& link, LinkCommandSubmitter& commands)
        : LinkOperation(group, link, commands) {}

    /// Submits the unlink command; answers its result (false when the group
    /// holds no such link). GUI thread; takes the engine lock.
    bool execute() override;
};

}  // namespace sarnox
