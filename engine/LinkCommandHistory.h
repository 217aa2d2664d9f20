// Undoable link and unlink commands without a window: an undo and a redo history.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/LinkCommandSubmitter.h"

namespace sarnox {

/// A LinkCommandSubmitter that keeps its own undo and redo history, for
/// programs without the patchbay and for tests. A submitted command that
/// succeeds goes on the undo history and empties the redo history; undo and
/// redo move the last command between the two, running its undo- or
/// do-action on the group.
///
/// The commands keep the group by pointer: clear the history before a group
/// it names is deleted.
class LinkCommandHistory : public LinkCommandSubmitter {
public:
    /// Links through GizmolGroup::addLink. GUI thread; takes the engine lock.
    bool submitLink(GizmolGroup& group, const LinkDescription& link) override;
    /// Unlinks through GizmolGroup::removeLink. GUI thread; takes the engine lock.
    bool submitUnlink(GizmolGroup& group, const LinkDescription& link) override;

    /// Undoes the last command done; false when there is none or its
    /// undo-action failed (it then stays where it was). GUI thread; takes the engine lock.
    bool undo();
    /// Does again the last command undone; false when there is none or its
    /// do-action failed. GUI thread; takes the engine lock.
    bool redo();

    /// Whether undo has a command. GUI thread; takes no lock.
    bool canUndo() const { return !done_.empty(); }
    /// Whether redo has a command. GUI thread; takes no lock.
    bool canRedo() const { return !undone_.empty(); }
    /// Commands that can be undone. GUI thread; takes no lock.
    std::size_t undoCount() const { return done_.size(); }

    /// Forgets both histories. GUI thread; takes no lock.
    void clear();

private:
    enum class Action { Link, Unlink };
    struct Command {
        Action action;
        GizmolGroup* group;
        LinkDescription link;
    };

    static bool run(const Command& command, bool undo);
    bool submit(const Command& command);

    std::vector<Command> done_;
    std::vector<Command> undone_;
};

}  // namespace sarnox
