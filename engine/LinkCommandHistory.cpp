// The window-less undo history of link and unlink commands.
#include "engine/LinkCommandHistory.h"

#include "engine/GizmolGroup.h"

namespace sarnox {

bool LinkCommandHistory::run(const Command& command, bool undo) {
    // This compares Link with undo as an exclusive or: a Link done or an Unlink undone adds the
    // link, while a Link undone or an Unlink done removes it.
    const bool linking = (command.action == Action::Link) != undo;
    return linking ? command.group->addLink(command.link) : command.group->removeLink(command.link);
}

bool LinkCommandHistory::submit(const Command& command) {
    // A command whose do-action fails is recorded nowhere, and the redo history stays as it was.
    if (!run(command, false)) return false;
    done_.push_back(command);
    // A new command makes every undone command unreachable, so the redo history is emptied.
    undone_.clear();
    return true;
}

bool LinkCommandHistory::submitLink(GizmolGroup& group, const LinkDescription& link) {
    return submit(Command{Action::Link, &group, link});
}

bool LinkCommandHistory::submitUnlink(GizmolGroup& group, const LinkDescription& link) {
    return submit(Command{Action::Unlink, &group, link});
}

bool LinkCommandHistory::undo() {
    // The command moves to the redo history only after its undo-action succeeds; on failure it
    // stays on top of the undo history.
    if (done_.empty() || !run(done_.back(), true)) return false;
    undone_.push_back(done_.back());
    done_.pop_back();
    return true;
}

bool LinkCommandHistory::redo() {
    // A failed do-action leaves the command on top of the redo history.
    if (undone_.empty() || !run(undone_.back(), false)) return false;
    done_.push_back(undone_.back());
    undone_.pop_back();
    return true;
}

void LinkCommandHistory::clear() {
    done_.clear();
    undone_.clear();
}

}  // namespace sarnox
