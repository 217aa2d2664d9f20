// The undoable link between two module channels: the group's link and its cable.
#pragma once

#include "engine/LinkDescription.h"
#include "patchbay/CommandBase.h"

namespace sarnox {

/// "Link gizmols": Do makes the link in the group and, when the patchbay
/// shows that group, its cable; Undo removes the link and the cable found for
/// it. GUI thread only.
class LinkGizmolsCommand : public CommandBase {
public:
    LinkGizmolsCommand(GizmolGroup& group, const LinkDescription& link, Patchbay* patchbay);

    /// False when the group is gone or refuses the link (no cable then).
    bool Do() override;
    /// False when the group is gone.
    bool Undo() override;

    const LinkDescription& getLink() const { return link_; }

private:
    std::string groupId_;
    LinkDescription link_;
};

}  // namespace sarnox
