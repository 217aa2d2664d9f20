// The undoable moving of the selected modules into a new group.
#pragma once

#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/LinkDescription.h"
#include "patchbay/CommandBase.h"
#include "patchbay/GroupPropertiesAsker.h"

namespace sarnox {

class GLObject;

/// "Group Selection": the selected modules go into a new group in the group
/// shown. The selection text (the selected bodies' modules, the selected
/// cables and every link that touches a selected module) is written once when
/// the command is made.
///
/// The first Do asks for the group's properties (GroupPropertiesAsker, over
/// the patchbay); a cancel makes it answer false and change nothing but the
/// modified mark. Every Do makes the group (an empty name gives "Group", the
/// view rectangle is its place), gives it the unique id of the first Do before
/// it joins the parent, takes the selected modules and their links out and
/// pastes the text into the group: the links among the selected modules stay,
/// those to the outside go. Undo takes the group out and pastes the text back
/// into the parent: modules, links (each with one cable) and the modules'
/// saved state return. Parameter links that touch the moved modules are noted
/// before the modules go and made again on both ways.
///
/// The structural steps hold the engine lock; the drawing switch is off only
/// while the group tree is rebuilt. Holds groups and modules by unique id.
/// GUI thread only.
class GroupSelectionCommand : public CommandBase {
public:
    /// `view`: the place of the new group's body (x, y) and its view rectangle.
    GroupSelectionCommand(GizmolGroup& parent, const std::vector<GLObject*>& selected, Patchbay* patchbay,
                          const Geometry& view);

    /// False when the parent is gone or the properties were cancelled.
    bool Do() override;
    /// False when the parent or the new group is gone, or the text does not paste back.
    bool Undo() override;

    /// The new group's unique id (empty before the first Do).
    const std::string& getGroupId() const { return savedId_; }
    const std::string& getSnapshot() const { return snapshot_; }
    const std::vector<std::string>& getModuleIds() const { return moduleIds_; }
    const std::vector<LinkDescription>& getLinks() const { return links_; }

private:
    std::string parentId_;
    std::string savedId_;
    std::vector<LinkDescription> links_;
    std::vector<std::string> moduleIds_;
    Geometry view_;
    bool asked_ = false;
    GroupProperties properties_;
    std::string snapshot_;
    std::vector<SavedParameterLink> parameterLinks_;
};

}  // namespace sarnox
