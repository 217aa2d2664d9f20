// The undoable cut, copy and delete of the patchbay's selection, through the selection text.
#pragma once

#include <string>
#include <vector>

#include "patchbay/ClipboardCommandMaker.h"
#include "engine/LinkDescription.h"
#include "patchbay/CommandBase.h"

namespace sarnox {

class GLObject;

/// "Cut Selection", "Copy Selection", "Delete Selection". The selection text
/// (modules of the selected bodies, links of the selected cables and, unless
/// copying, every link that touches a selected module) is written once when
/// the command is made. Do puts that text on the system clipboard (not when
/// deleting) and, unless copying, notes the parameter links that touch the
/// modules and takes the links and modules out of the group. Undo empties the
/// clipboard while it still holds this command's text (not when deleting),
/// pastes the text back, makes the noted parameter links again (also those to
/// modules outside the selection, through the ids the paste gave) and makes
/// bodies and cables for what came back.
///
/// Holds the group and the modules by unique id; nothing of the layout is
/// held across Do and Undo. GUI thread only.
class CutSelectionCommand : public CommandBase {
public:
    using Mode = ClipboardCommandMaker::Mode;

    /// `selected`: the scene's selected drawn objects, in selection order.
    CutSelectionCommand(GizmolGroup& group, const std::vector<GLObject*>& selected, Patchbay* patchbay, Mode mode,
                        const std::string& name);

    /// False when the group is gone.
    bool Do() override;
    /// False when the group is gone or the text does not paste back.
    bool Undo() override;

    const std::string& getSnapshot() const { return snapshot_; }
    const std::vector<std::string>& getModuleIds() const { return moduleIds_; }
    const std::vector<LinkDescription>& getLinks() const { return links_; }

private:
    /// Clears the system clipboard when it holds the snapshot.
    void clearClipboardIfOurs() const;

    std::string groupId_;
    std::vector<LinkDescription> links_;
    std::vector<std::string> moduleIds_;
    std::string snapshot_;
    Mode mode_;
    std::vector<SavedParameterLink> parameterLinks_;
};

}  // namespace sarnox
