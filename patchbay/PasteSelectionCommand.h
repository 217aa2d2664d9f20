// The undoable paste of a selection text into the group the patchbay shows.
#pragma once

#include <string>
#include <vector>

#include "engine/LinkDescription.h"
#include "patchbay/CommandBase.h"

namespace sarnox {

/// "Paste Selection": the clipboard's text is read once when the command is
/// made (a redo pastes the same text). Do pastes it into the group with the
/// patchbay's paste count as copy number, moves each new module by 10 x the
/// count in x and in y, and selects the new bodies and cables alone; Undo
/// takes out the modules and links the paste added.
///
/// The text is outside input: one that is not a selection makes Do answer
/// false (after the box the serializer shows) with the layout unchanged,
/// its modified flag included.
/// Holds the group and the added modules by unique id. GUI thread only.
class PasteSelectionCommand : public CommandBase {
public:
    PasteSelectionCommand(GizmolGroup& group, Patchbay* patchbay);
    /// With a given text instead of the clipboard's.
    PasteSelectionCommand(GizmolGroup& group, Patchbay* patchbay, const std::string& text);

    /// False, marking nothing, when the text is empty; false when the group
    /// is gone or the text does not paste.
    bool Do() override;
    /// False when the group is gone.
    bool Undo() override;

    const std::string& getText() const { return text_; }
    /// The ids of the modules the last Do added, in the group's order.
    std::vector<std::string> addedIds() const;

    /// The system clipboard's text (UTF-8), empty when it holds none.
    static std::string clipboardText();

private:
    std::string groupId_;
    std::vector<std::string> idsBefore_;
    std::vector<std::string> idsAfter_;
    std::vector<LinkDescription> linksBefore_;
    std::vector<LinkDescription> linksAfter_;
    std::string text_;
};

}  // namespace sarnox
