// The undoable placing of a new module in a group: init, body, parameter registration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "patchbay/CommandBase.h"

namespace sarnox {

class Gizmol;

/// "Add gizmol": the first Do runs the module's init (with the busy cursor);
/// every Do adds the module to the group, tells it it joined the layout,
/// makes its body where its patchbay geometry 0 says (a module without one
/// first gets (-1, -1, 0, 0)) and registers its parameters with the parameter
/// pool. Undo takes the module out again, hides its editor, removes its body
/// and its parameters and the parameter links that touch them; the next Do
/// makes those links again.
///
/// The command owns the module while it is out of the layout (before the
/// first Do, after an Undo, after a failed init) and deletes it then when it
/// is deleted itself; while the module is in the group it holds only its id.
/// GUI thread only.
class AddGizmolCommand : public CommandBase {
public:
    AddGizmolCommand(GizmolGroup& group, std::unique_ptr<Gizmol> module, Patchbay* patchbay);
    ~AddGizmolCommand() override;

    /// False when the group is gone, the module's init failed, or the module
    /// is in the layout already; the layout is then left as it was, its
    /// modified flag included.
    bool Do() override;
    /// False when the group is gone or no longer holds the module.
    bool Undo() override;

    const std::string& getModuleId() const { return moduleId_; }
    /// The module while the command owns it (out of the layout), else null.
    Gizmol* heldModule() const { return held_.get(); }

private:
    std::string groupId_;
    std::string moduleId_;
    std::unique_ptr<Gizmol> held_;
    bool initialised_ = false;
    std::vector<SavedParameterLink> parameterLinks_;
};

}  // namespace sarnox
