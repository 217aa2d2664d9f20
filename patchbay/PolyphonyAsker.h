// The port through which the patchbay asks the user for a polyphony adapter's settings.
#pragma once

#include "engine/PolyphonicVoiceTable.h"

class wxWindow;

namespace sarnox {

class Gizmol;
class PolyphonicGizmol;

/// The settings of a polyphony adapter as the polyphony dialog shows them.
struct PolyphonySettings {
    /// Clones played besides voice 0 (the dialog offers 1 to 50).
    int voices = 12;
    NoteProtection noteProtection = NoteProtection::None;
    StealingPriority stealingPriority = StealingPriority::Arbitrary;
    /// Whether a single voice is retriggered by every note.
    bool retrigger = false;

    /// The adapter's settings. GUI thread; takes no lock.
    static PolyphonySettings of(const PolyphonicGizmol& adapter);
    /// Gives the adapter the voice count (only when it differs from the
    /// adapter's: voices are cloned or removed) and the three settings its
    /// blocks read. GUI thread; takes the engine lock.
    void applyTo(PolyphonicGizmol& adapter) const;
    /// Gives the adapter the three settings its blocks read, not the voice
    /// count. Any thread; lock-free.
    void applySettingsTo(PolyphonicGizmol& adapter) const;

    bool operator==(const PolyphonySettings& other) const {
        return voices == other.voices && noteProtection == other.noteProtection &&
               stealingPriority == other.stealingPriority && retrigger == other.retrigger;
    }
    bool operator!=(const PolyphonySettings& other) const { return !(*this == other); }
};

/// What the user chose in the polyphony dialog.
enum class PolyphonyChoice {
    Cancel,         ///< nothing changes
    Apply,          ///< polyphonize a plain module, or give an adapter the settings answered
    Unpolyphonize,  ///< turn an adapter back into its plain module
};

/// Shows the polyphony dialog for a module and answers what the user chose.
/// The shell installs the dialog's asker at start-up; tests install one with
/// canned answers. With none installed every ask is cancelled.
/// GUI thread only.
class PolyphonyAsker {
public:
    virtual ~PolyphonyAsker() = default;

    /// Shows the dialog modally over `parent` (may be null) for the module (a
    /// polyphony adapter shows its own settings), which it does not change.
    /// With Apply, `answer` holds the settings chosen.
    virtual PolyphonyChoice ask(wxWindow* parent, Gizmol& module, PolyphonySettings& answer) = 0;

    /// Installs the asker (not owned; null: none) and answers the previous one.
    static PolyphonyAsker* install(PolyphonyAsker* asker);
    /// Removes the asker when it is the one installed.
    static void uninstall(PolyphonyAsker* asker);
    /// The installed asker, or null.
    static PolyphonyAsker* installed();
};

}  // namespace sarnox
