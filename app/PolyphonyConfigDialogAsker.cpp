// Asking for polyphony settings through the modal dialog.
#include "app/PolyphonyConfigDialogAsker.h"

#include <algorithm>

#include "editors/PolyphonyConfigDialog.h"
#include "engine/PolyphonicGizmol.h"

namespace sarnox {

PolyphonyChoice PolyphonyConfigDialogAsker::answerOf(const PolyphonyConfigDialog& dialog, int result,
                                                     PolyphonySettings& answer) {
    // Unpolyphonize is tested first; any result other than it and Ok, such as closing the dialog,
    // counts as Cancel, and in both of those cases answer is left untouched.
    if (result == PolyphonyConfigDialog::kUnpolyphonizeId) return PolyphonyChoice::Unpolyphonize;
    if (result != PolyphonyConfigDialog::kOkId) return PolyphonyChoice::Cancel;
    // The getters' values are clamped before use: a voice count below kMinVoiceCount becomes
    // kMinVoiceCount, and the two enum indexes are held to 0–3 and 0–4 before the cast.
    answer.voices =
        std::clamp(dialog.getVoices(), PolyphonicGizmol::kMinVoiceCount, PolyphonicGizmol::kMaxVoiceCount);
    answer.noteProtection = static_cast<NoteProtection>(std::clamp(dialog.getNoteProtection(), 0, 3));
    answer.stealingPriority = static_cast<StealingPriority>(std::clamp(dialog.getStealingPriority(), 0, 4));
    answer.retrigger = dialog.getRetrigger();
    return PolyphonyChoice::Apply;
}

PolyphonyChoice PolyphonyConfigDialogAsker::ask(wxWindow* parent, Gizmol& module, PolyphonySettings& answer) {
    // The dialog lives on the stack and ShowModal blocks until it ends, so answerOf reads its
    // getters before it is destroyed.
    PolyphonyConfigDialog dialog(parent, module);
    return answerOf(dialog, dialog.ShowModal(), answer);
}

}  // namespace sarnox
