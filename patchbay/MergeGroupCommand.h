// The undoable moving of an imported layout's content into the group shown ("Insert Layout").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/LinkDescription.h"
#include "patchbay/CommandBase.h"

namespace sarnox {

/// "Insert Layout": Do moves every child and link of the imported group (the
/// root of a layout read from a file and detached from it) into the group the
/// patchbay shows and selects them alone; Undo moves them back. The command
/// owns the imported group for its whole life and deletes it with itself:
/// empty while done, holding the modules while undone. Modules move as they
/// are: their state and parameter links go with them; while undone their
/// parameters leave the parameter pool (the links are noted and made again
/// by the next Do). Each move holds the engine lock. GUI thread only.
class MergeGroupCommand : public CommandBase {
public:
    MergeGroupCommand(std::unique_ptr<GizmolGroup> imported, Patchbay* patchbay);
    ~MergeGroupCommand() override;

    /// False when there is no imported group or the shown group is gone.
    bool Do() override;
    /// False when the shown group is gone.
    bool Undo() override;

    /// The imported group (its content while undone).
    GizmolGroup* getImported() const { return imported_.get(); }
    /// The ids of the modules moved by the last Do.
    const std::vector<std::string>& getMovedIds() const { return movedIds_; }

private:
    std::unique_ptr<GizmolGroup> imported_;
    std::string targetId_;
    std::vector<std::string> movedIds_;
    std::vector<LinkDescription> movedLinks_;
    std::vector<SavedParameterLink> parameterLinks_;
};

}  // namespace sarnox
