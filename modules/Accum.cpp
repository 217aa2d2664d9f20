// The accumulator module: parameters, channel names and the block.
#include "modules/Accum.h"

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

Accum::Accum() {
    setType("com.sarnox.Accum");
    namePrefix_ = "Accum";
    channelCounts_.sampleIn = 5;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    // A choice from 0 to 3 whose order matches AccumKernel::Operation: Add, Subtract, Multiply,
    // Divide.
    Parameter* operation = addParameter(std::make_unique<Parameter>(this, OperationParameter,
                                                                    tr("Accumulation Type"), 0.0f,
                                                                    ParameterWidget::Choice, true, "", 0, 0.0f, 3.0f,
                                                                    1.0f, ParameterCurve::Linear));
    operation->setChoices({tr("+="), tr("-="), tr("*="), tr("/=")});
    // Off by default, so the bounds on inputs 3 and 4 have no effect until it is checked.
    addParameter(std::make_unique<Parameter>(this, LoopParameter, tr("Loop values between Low/High"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
}

bool Accum::init() {
    // If allocation fails, nothing is named and the accumulator keeps its value.
    if (!allocateChannels()) return false;
    setChannelLongName(true, ValueInput, "Value to Accum");
    setChannelLongName(true, StartInput, "Start Value");
    setChannelLongName(true, ResetInput, "Reset to start");
    setChannelLongName(true, LowerBoundInput, "Lower Bound");
    setChannelLongName(true, HigherBoundInput, "Higher Bound");
    setChannelLongName(false, 0, "Accum Value");
    // Zeroes both the accumulator and the previous output that the loop test compares against the
    // bounds.
    kernel_ = AccumKernel();
    parameterChanged(-1);
    return true;
}

void Accum::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == OperationParameter || id == LoopParameter) {
        int operation = 0;
        // A missing parameter leaves the operation at 0 (add) and, below, the loop flag false.
        if (Parameter* parameter = getParameter(OperationParameter)) parameter->getInt(operation);
        // A value outside the four choices (from a layout) takes the nearest one.
        operation_.store(operation < 0 ? 0 : (operation > 3 ? 3 : operation), std::memory_order_relaxed);
        bool loop = false;
        if (Parameter* parameter = getParameter(LoopParameter)) parameter->getBool(loop);
        loop_.store(loop, std::memory_order_relaxed);
    }
}

void Accum::processSamples(float** inputs, float** outputs, int frames) {
    // Only the reset input is passed as null when unlinked, so an unlinked reset never restarts
    // the accumulator from the start input.
    kernel_.process(operation_.load(std::memory_order_relaxed), loop_.load(std::memory_order_relaxed),
                    inputs[ValueInput], inputs[StartInput], linked_.has(ResetInput) ? inputs[ResetInput] : nullptr,
                    inputs[LowerBoundInput], inputs[HigherBoundInput], outputs[0], frames);
}

}  // namespace sarnox
