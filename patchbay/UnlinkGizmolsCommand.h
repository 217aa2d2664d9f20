// The undoable removal of a link between two module channels, with its cable.
#pragma once

#include "engine/LinkDescription.h"
#include "patchbay/CommandBase.h"

namespace sarnox {

/// "Unlink gizmols": Do removes the link from the group and the cable found
/// for it from the scene; Undo makes the link again and a new cable for it.
/// GUI thread only.
class UnlinkGizmolsCommand : public CommandBase {
public:
    UnlinkGizmolsCommand(GizmolGroup& group, const LinkDescription& link, Patchbay* patchbay);

    /// False when the group is gone or holds no such link.
    bool Do() override;
    /// False when the group is gone or refuses the link again.
    bool Undo() override;

private:
    std::string groupId_;
    LinkDescription link_;
};

}  // namespace sarnox
