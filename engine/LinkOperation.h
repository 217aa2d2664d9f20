// LinkOperation, the part the link and unlink requests share: the group, the link and where the command goes.
#pragma once

#include "engine/LinkDescription.h"
#include "engine/Operation.h"

namespace sarnox {

class GizmolGroup;
class LinkCommandSubmitter;

/// A request about one link in a group that running hands to the undoable
/// commands; OperationGizmolsLink and OperationGizmolsUnlink say which command.
class LinkOperation : public Operation {
public:
    /// The link the request is about. GUI thread; takes no lock.
    const LinkDescription& getLink() const { return link_; }

protected:
    /// The group shown in the patchbay, a copy of the link, and where the
    /// command goes (neither owned; both outlive the run).
    LinkOperation(GizmolGroup& group, const LinkDescription& link, LinkCommandSubmitter& commands)
        : group_(group), link_(link), commands_(commands) {}

    GizmolGroup& group_;
    LinkDescription link_;
    LinkCommandSubmitter& commands_;
};

}  // namespace sarnox
