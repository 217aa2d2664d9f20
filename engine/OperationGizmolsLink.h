// The request to link two module channels, carried from the patchbay to the undoable commands.
#pragma once

#include "engine/LinkOperation.h"

namespace sarnox {

/// Links two channels in a group through an undoable command: running it
/// submits the link command to the command processor, which makes the link
/// (GizmolGroup::addLink) and keeps the command for undo.
class OperationGizmolsLink : public LinkOperation {
public:
    /// The group shown in the patchbay, a copy of the link, and where the
    /// command goes (neither owned; both outlive the run). GUI thread; takes no lock.
    OperationGizmolsLink(GizmolGroup& group, const LinkDescription& link, LinkCommandSubmitter& commands)
        : LinkOperation(group, link, commands) {}

    /// Submits the link command; answers its result (false when the group
    /// refused the link). GUI thread; takes the engine lock.
    bool execute() override;
};

}  // namespace sarnox
