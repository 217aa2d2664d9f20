// The polyphony settings asker the shell installs: the modal PolyphonyConfigDialog.
#pragma once

#include "patchbay/PolyphonyAsker.h"

namespace sarnox {

class PolyphonyConfigDialog;

/// Asks through a modal PolyphonyConfigDialog. GUI thread only.
class PolyphonyConfigDialogAsker : public PolyphonyAsker {
public:
    PolyphonyChoice ask(wxWindow* parent, Gizmol& module, PolyphonySettings& answer) override;

    /// What a dialog that ended with `result` answers: the choice, and after
    /// Ok the settings read from its getters.
    static PolyphonyChoice answerOf(const PolyphonyConfigDialog& dialog, int result, PolyphonySettings& answer);
};

}  // namespace sarnox
