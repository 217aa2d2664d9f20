// The patchbay's polyphonic-adapter action: the polyphony dialog, then the command it calls for.
#pragma once

#include <memory>
#include <string>

class wxCommand;

namespace sarnox {

class Patchbay;

/// What the "Polyphonic Adapter" entry of the patchbay's menus does for a
/// module (the first selected body's): asks the installed PolyphonyAsker over
/// the patchbay, then makes the command the answer calls for.
///   - "UnPolyphonize" on an adapter: UnpolyphonizeCommand;
///   - Ok on an adapter: EditPolyphonyCommand with the settings answered;
///   - Ok on another module: PolyphonizeCommand with the settings answered;
///   - anything else: nothing.
/// GUI thread only.
class PolyphonyMenuAction {
public:
    /// Asks, then makes the command (not yet submitted); null when there is
    /// nothing to do (no such module, no asker, cancelled, "UnPolyphonize" on
    /// a plain module).
    static std::unique_ptr<wxCommand> makeCommand(Patchbay* patchbay, const std::string& moduleId);

    /// makeCommand, then submits the command with storing on to the
    /// patchbay's command processor. True when a command was submitted and done.
    static bool run(Patchbay& patchbay, const std::string& moduleId);
};

}  // namespace sarnox
