// How the patchbay opens the MIDI-learn and the exported-parameters dialogs, through one installed object.
#pragma once

class wxWindow;

namespace sarnox {

class GizmolGroup;
class MIDICCSource;
class Parameter;

/// The two parameter dialogs as the patchbay's menus reach them. The shell
/// installs the object that runs the real dialogs at start-up; tests install
/// a stand-in. With nothing installed, current() answers one that opens
/// nothing. GUI thread only.
class ParameterDialogs {
public:
    virtual ~ParameterDialogs() = default;

    /// Runs the MIDI-learn dialog modally: the next controller touched on the
    /// module's MIDI input drives the target. Both must outlive the call.
    virtual void learnParameter(wxWindow* parent, Parameter& target, MIDICCSource& module) = 0;

    /// Runs the exported-parameters dialog modally for the group; Ok applies
    /// the user's choice to the group, Cancel changes nothing.
    virtual void editExportedParameters(wxWindow* parent, GizmolGroup& group) = 0;

    /// Installs the dialogs (not owned; null: none) and answers the previous ones.
    static ParameterDialogs* install(ParameterDialogs* dialogs);

    /// Removes the dialogs when they are the ones installed.
    static void uninstall(ParameterDialogs* dialogs);

    /// The installed dialogs, or null.
    static ParameterDialogs* installed();

    /// The installed dialogs, or the ones that open nothing.
    static ParameterDialogs& current();
};

}  // namespace sarnox
