// The base of the MIDI remappers.
#include "midi/MidiRemapper.h"

#include <algorithm>
#include <memory>

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

MidiRemapper::MidiRemapper(const std::string& typeId, const std::string& prefix,
                           const std::vector<std::string>& choices)
    : MidiStreamGizmol(typeId, prefix), lastTarget_(static_cast<int>(choices.size()) - 1) {
    // The parameter starts at 0 and steps by 1 up to lastTarget_, so each value names one choice.
    Parameter* remap = addParameter(std::make_unique<Parameter>(this, RemapToParameter, tr("Remap To"), 0.0f,
                                                                ParameterWidget::Choice, true, "", 0, 0.0f,
                                                                static_cast<float>(lastTarget_), 1.0f,
                                                                ParameterCurve::Linear));
    remap->setChoices(choices);
}

void MidiRemapper::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // The id -1 refreshes every parameter. Clamping keeps a linked or loaded value inside the
    // choices: with three choices, a stored 7 gives target 2 and -3 gives 0.
    if (id == -1 || id == RemapToParameter)
        target_.store(std::clamp(intParameter(RemapToParameter), 0, lastTarget_), std::memory_order_relaxed);
}

}  // namespace sarnox
