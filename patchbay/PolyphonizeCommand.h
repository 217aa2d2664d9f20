// The undoable wrapping of a module into a polyphony adapter.
#pragma once

#include <string>
#include <vector>

#include "engine/LinkDescription.h"
#include "patchbay/PolyphonyAsker.h"
#include "patchbay/PolyphonySwapCommand.h"

namespace sarnox {

/// "Polyphonize": the module (usually a group) becomes voice 0 of a new
/// polyphony adapter (PolyphonicGizmol) with the settings given, which takes
/// its place in its group: the module's position and body height, its links
/// where the adapter has a channel of the same number and kind (others are
/// dropped with their cables), and the parameter links of its parameters.
///
/// Every Do makes a new adapter, with a unique id of its own; Undo takes the
/// module out of the adapter of the last Do, deletes the adapter and puts the
/// module back with exactly its old links, and the group's exports of its
/// parameters, which the adapter cannot keep, with their parameter links. A module the adapter refuses (see
/// PolyphonicGizmol::acceptsVoice, which shows why) makes Do answer false
/// with nothing changed, so no undo step is kept.
///
/// Submit it with storing on to the patchbay's command processor:
///     processor->Submit(new PolyphonizeCommand(patchbay, module.getId(), settings), true);
/// Holds the group and the modules by unique id. GUI thread only.
class PolyphonizeCommand : public PolyphonySwapCommand {
public:
    /// `moduleId`: the module to wrap, looked up now for its group (the
    /// group that holds it) and again at every Do. `patchbay` may be null.
    PolyphonizeCommand(Patchbay* patchbay, const std::string& moduleId, const PolyphonySettings& settings);

    /// False, changing nothing, when the module or its group is gone or the
    /// adapter refuses the module.
    bool Do() override;
    /// False when the group or the adapter of the last Do is gone.
    bool Undo() override;

    /// The unique id of the adapter made by the last Do (empty before).
    const std::string& getAdapterId() const { return adapterId_; }
    /// The module's unique id.
    const std::string& getModuleId() const { return moduleId_; }
    /// The module's links before the last Do, and as the adapter got them.
    const std::vector<LinkDescription>& getLinks() const { return links_; }
    const std::vector<LinkDescription>& getRelinked() const { return relinked_; }

private:
    std::string moduleId_;
    PolyphonySettings settings_;
    std::string adapterId_;
    std::vector<LinkDescription> links_;
    std::vector<LinkDescription> relinked_;
    DroppedExports dropped_;
};

}  // namespace sarnox
