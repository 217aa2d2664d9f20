// The undoable change of the group the patchbay shows (entering a group, going to its parent).
#pragma once

#include <string>

#include "patchbay/CommandBase.h"

namespace sarnox {

/// "Change active group": Do shows the "to" group, Undo the "from" group.
/// The tempo sources the sync menu offers follow: a group that holds a module
/// following tempo and lies inside another is offered while it is shown.
/// GUI thread only.
class ChangeGroupCommand : public CommandBase {
public:
    ChangeGroupCommand(GizmolGroup& from, GizmolGroup& to, Patchbay* patchbay);

    /// False when the "to" group is gone (the patchbay keeps its group).
    bool Do() override;
    /// False when the "from" group is gone.
    bool Undo() override;

private:
    bool show(const std::string& id);

    std::string fromId_;
    std::string toId_;
};

}  // namespace sarnox
