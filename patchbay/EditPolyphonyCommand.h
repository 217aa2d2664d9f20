// The undoable change of a polyphony adapter's settings.
#pragma once

#include <string>

#include "patchbay/CommandBase.h"
#include "patchbay/PolyphonyAsker.h"

namespace sarnox {

class PolyphonicGizmol;

/// "Polyphonic Adapter": gives an adapter a voice count, note protection,
/// stealing priority and retrigger. The voice count is set (voices cloned or
/// removed) only when it differs from the adapter's; the three other
/// settings are read by the adapter's next block. Undo gives back the
/// settings the adapter had when the command was made.
///
/// Submit it with storing on to the patchbay's command processor:
///     processor->Submit(new EditPolyphonyCommand(patchbay, adapter.getId(), settings), true);
/// Holds the adapter by unique id. GUI thread only.
class EditPolyphonyCommand : public CommandBase {
public:
    /// Reads the adapter's settings now, for the Undo. `patchbay` may be null.
    EditPolyphonyCommand(Patchbay* patchbay, const std::string& adapterId, const PolyphonySettings& settings);

    /// False, changing nothing, when the adapter is gone.
    bool Do() override;
    /// False when the adapter is gone.
    bool Undo() override;

    /// The settings the adapter had when the command was made.
    const PolyphonySettings& getOldSettings() const { return old_; }

private:
    /// The adapter of that id, else (after the Polyphonize before this
    /// command was redone, which makes it under a new id) the adapter around
    /// the same module in the same group; its id is kept. Null when gone.
    PolyphonicGizmol* findAdapter();

    std::string adapterId_;
    std::string groupId_;  // the adapter's group
    std::string voiceId_;  // the module the adapter wraps
    PolyphonySettings new_;
    PolyphonySettings old_;
};

}  // namespace sarnox
