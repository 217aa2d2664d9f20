// Asking for polyphony settings and making the command the answer calls for.
#include "patchbay/PolyphonyMenuAction.h"

#include <wx/cmdproc.h>

#include "engine/Gizmol.h"
#include "engine/PolyphonicGizmol.h"
#include "patchbay/EditPolyphonyCommand.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PolyphonizeCommand.h"
#include "patchbay/UnpolyphonizeCommand.h"

namespace sarnox {

// Answers null without showing the dialog when the module or the asker is missing.
std::unique_ptr<wxCommand> PolyphonyMenuAction::makeCommand(Patchbay* patchbay, const std::string& moduleId) {
    Gizmol* module = findGizmolById(moduleId);
    PolyphonyAsker* asker = PolyphonyAsker::installed();
    if (!module || !asker) return nullptr;
    // Whether the module is an adapter decides which command Apply makes and whether Unpolyphonize
    // makes any.
    const bool adapter = dynamic_cast<PolyphonicGizmol*>(module) != nullptr;
    PolyphonySettings settings;
    // The patchbay is the dialog's parent window; settings keeps its defaults unless the asker
    // fills it with Apply.
    switch (asker->ask(patchbay, *module, settings)) {
        case PolyphonyChoice::Unpolyphonize:
            // Unpolyphonize on a plain module makes no command.
            if (!adapter) return nullptr;
            return std::make_unique<UnpolyphonizeCommand>(patchbay, moduleId);
        case PolyphonyChoice::Apply:
            if (adapter) return std::make_unique<EditPolyphonyCommand>(patchbay, moduleId, settings);
            return std::make_unique<PolyphonizeCommand>(patchbay, moduleId, settings);
        case PolyphonyChoice::Cancel:
            break;
    }
    return nullptr;
}

bool PolyphonyMenuAction::run(Patchbay& patchbay, const std::string& moduleId) {
    wxCommandProcessor* processor = patchbay.getCommandProcessor();
    // Checked before makeCommand, so without a processor the dialog is never shown.
    if (!processor) return false;
    // A cancelled or refused ask gives a null command and false, with nothing submitted.
    std::unique_ptr<wxCommand> command = makeCommand(&patchbay, moduleId);
    // The processor owns the command from here, also when its Do fails.
    return command && processor->Submit(command.release(), true);
}

}  // namespace sarnox
