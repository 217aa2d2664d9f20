// Where link and unlink requests become undoable commands.
#pragma once

#include "engine/LinkDescription.h"

namespace sarnox {

class GizmolGroup;

/// The undoable-command side of linking: the patchbay's command processor
/// implements it with its link and unlink commands (which also add and remove
/// the drawn cable); LinkCommandHistory implements it without a window.
///
/// Each submit makes the command, runs it and, when it succeeds, keeps it in
/// the undo history; a command that fails is dropped.
class LinkCommandSubmitter {
public:
    virtual ~LinkCommandSubmitter() = default;

    /// Submits the command that makes the link in the group (its do-action is
    /// GizmolGroup::addLink, its undo-action GizmolGroup::removeLink); answers
    /// the do-action's result. GUI thread; takes the engine lock.
    virtual bool submitLink(GizmolGroup& group, const LinkDescription& link) = 0;

    /// Submits the command that removes the link from the group (do-action
    /// GizmolGroup::removeLink, undo-action GizmolGroup::addLink); answers the
    /// do-action's result. GUI thread; takes the engine lock.
    virtual bool submitUnlink(GizmolGroup& group, const LinkDescription& link) = 0;
};

}  // namespace sarnox
