// The undoable taking apart of a polyphony adapter into its plain module.
#pragma once

#include <string>
#include <vector>

#include "engine/LinkDescription.h"
#include "patchbay/PolyphonyAsker.h"
#include "patchbay/PolyphonySwapCommand.h"

namespace sarnox {

/// "UnPolyphonize": the adapter's voice 0 (the module it was made around)
/// takes the adapter's place in its group: the position and body height, the
/// links where the module has a channel of the same number and kind (others
/// are dropped with their cables), and the parameter links; the clones and
/// the adapter are deleted.
///
/// Undo makes the adapter again around the module with the settings it had
/// (voice count, note protection, stealing priority, retrigger) and its old
/// unique id, with exactly its old links.
///
/// Submit it with storing on to the patchbay's command processor:
///     processor->Submit(new UnpolyphonizeCommand(patchbay, adapter.getId()), true);
/// Holds the group and the modules by unique id. GUI thread only.
class UnpolyphonizeCommand : public PolyphonySwapCommand {
public:
    /// `adapterId`: the adapter, looked up now for its group and again at
    /// every Do. `patchbay` may be null.
    UnpolyphonizeCommand(Patchbay* patchbay, const std::string& adapterId);

    /// False, changing nothing, when the adapter (or its group) is gone or holds no voice.
    bool Do() override;
    /// False when the group or the module is gone, or the adapter cannot be made again.
    bool Undo() override;

    /// The adapter's unique id.
    const std::string& getAdapterId() const { return adapterId_; }
    /// The unique id of the module taken out by the last Do (empty before).
    const std::string& getModuleId() const { return moduleId_; }
    /// The adapter's settings when the last Do took it apart.
    const PolyphonySettings& getSettings() const { return settings_; }

private:
    std::string adapterId_;
    std::string moduleId_;
    PolyphonySettings settings_;
    std::vector<LinkDescription> links_;
    std::vector<LinkDescription> relinked_;
};

}  // namespace sarnox
