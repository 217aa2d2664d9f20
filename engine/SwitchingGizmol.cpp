// SwitchingGizmol: the switchers' parameters, output selection and program changes.
//
// Implementation notes: a selection rewrites sixteen parameters and notifies
// each, which moves the processing modes of the modules linked behind them.
// Selections come from the GUI thread (an editor, a layout, a link from a GUI
// control) and from the processing thread (a program change, a link driven by
// a modulator). Each selection runs whole under the engine lock: the GUI
// thread takes it (the processing thread then skips at most one block), a
// block already holds it. Two selections therefore never interleave, and the
// guard flag is only ever touched by the lock's holder.
#include "engine/SwitchingGizmol.h"

#include <algorithm>
#include <string>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

// Holds the engine lock for a selection unless the calling thread holds it already (a block does).
class SelectionLock {
public:
    SelectionLock() : lock_(EngineLock::instance()), taken_(!lock_.isHeldByCurrentThread()) {
        if (taken_) lock_.lock();
    }
    ~SelectionLock() {
        if (taken_) lock_.unlock();
    }
    SelectionLock(const SelectionLock&) = delete;
    SelectionLock& operator=(const SelectionLock&) = delete;

private:
    EngineLock& lock_;
    bool taken_;
};

int heldToOutputs(int output) { return std::clamp(output, 0, SwitchingGizmol::outputCount - 1); }

}  // namespace

SwitchingGizmol::SwitchingGizmol() {
    Parameter* active = addParameter(std::make_unique<Parameter>(this, ActiveOutputParameter, tr("Active Output"),
                                                                 0.0f, ParameterWidget::Choice, true, "", 0, 0.0f,
                                                                 15.0f, 1.0f, ParameterCurve::Linear));
    std::vector<std::string> choices;
    for (int k = 0; k < outputCount; ++k) choices.push_back(tr("Output " + std::to_string(k + 1)));
    active->setChoices(choices);
    for (int k = 0; k < outputCount; ++k)
        addParameter(std::make_unique<Parameter>(this, modeParameterId(k),
                                                 tr("Processing Mode Output " + std::to_string(k + 1)), 0.0f,
                                                 ParameterWidget::NoGui, true, "", 0, 0.0f, 2.0f, 1.0f,
                                                 ParameterCurve::Linear));
}

void SwitchingGizmol::selectOutput(int output) {
    output = heldToOutputs(output);
    selecting_ = true;
    for (int k = 0; k < outputCount; ++k) {
        if (k == output) continue;
        setParameterInt(modeParameterId(k), static_cast<int>(ProcessingMode::Mute));
        notifyParameterChanged(modeParameterId(k));
    }
    setParameterInt(modeParameterId(output), static_cast<int>(ProcessingMode::Process));
    notifyParameterChanged(modeParameterId(output));
    selecting_ = false;
}

void SwitchingGizmol::activate(int output) {
    output = heldToOutputs(output);
    active_.store(output, std::memory_order_relaxed);
    selectOutput(output);
}

void SwitchingGizmol::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == ActiveOutputParameter) {
        Parameter* active = getParameter(ActiveOutputParameter);
        if (!active) return;
        int wanted = 0;
        active->getInt(wanted);
        SelectionLock lock;
        activate(wanted);
    } else if (id >= FirstModeParameter && id < FirstModeParameter + outputCount) {
        SelectionLock lock;
        if (selecting_) return;  // our own rewrite of the mode parameters
        Parameter* mode = getParameter(id);
        int value = -1;
        if (mode) mode->getInt(value);
        if (value == static_cast<int>(ProcessingMode::Process)) activate(id - FirstModeParameter);
    }
}

void SwitchingGizmol::resetSelection() {
    EngineLockGuard guard;
    active_.store(0, std::memory_order_relaxed);
}

bool SwitchingGizmol::selectByProgramChange(const MidiEvent& event) {
    if ((event.status & 0xF0) != 0xC0) return false;
    const int number = static_cast<int>(static_cast<std::int8_t>(event.data1));
    if (number < 0 || number >= outputCount) return false;
    activate(number);
    return true;
}

}  // namespace sarnox
