// The shell's parameter dialogs for the patchbay: the MIDI-learn and the exported-parameters dialog.
#pragma once

#include "patchbay/ParameterDialogs.h"

namespace sarnox {

/// Runs editors/LearnDialog and editors/VirtualParametersDialog modally, each
/// on the stack. GUI thread only.
class WxParameterDialogs : public ParameterDialogs {
public:
    void learnParameter(wxWindow* parent, Parameter& target, MIDICCSource& module) override;
    void editExportedParameters(wxWindow* parent, GizmolGroup& group) override;

    /// Installs the program's one instance (made on the first call) as the patchbay's parameter dialogs.
    static void installForPatchbay();
};

}  // namespace sarnox
