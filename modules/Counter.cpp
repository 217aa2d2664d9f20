// The counter module: parameters, bounds and the block.
#include "modules/Counter.h"

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

Counter::Counter() {
    setType("com.sarnox.Counter");
    namePrefix_ = "Counter";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Own;
    // Both bounds have no decimals and a range of plus or minus 200000; their defaults of 1 and 16
    // match minimum_ and maximum_.
    addParameter(std::make_unique<Parameter>(this, MinValueParameter, tr("Min Value"), 1.0f, ParameterWidget::TextBox,
                                             false, "", 0, -200000.0f, 200000.0f, 0.1f, ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, MaxValueParameter, tr("Max Value"), 16.0f, ParameterWidget::TextBox,
                                             false, "", 0, -200000.0f, 200000.0f, 0.1f, ParameterCurve::Linear));
}

bool Counter::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Number of samples to increment at");
    setChannelLongName(true, 1, "Reset Trigger Input");
    setChannelLongName(false, 0, "Counter Value");
    kernel_.count = 0;
    parameterChanged(-1);
    // No block runs yet: bring the count into the bounds now.
    clampPending_.store(false, std::memory_order_relaxed);
    kernel_.clamp(minimum_.load(std::memory_order_relaxed), maximum_.load(std::memory_order_relaxed));
    // A sample counter and period of 1 give a step on the first sample, unless input 0 supplies a
    // longer period first.
    kernel_.sampleCounter = 1;
    kernel_.period = 1;
    return true;
}

void Counter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == MinValueParameter || id == MaxValueParameter) {
        int minimum = 0, maximum = 0;
        if (Parameter* parameter = getParameter(MinValueParameter)) parameter->getInt(minimum);
        if (Parameter* parameter = getParameter(MaxValueParameter)) parameter->getInt(maximum);
        minimum_.store(minimum, std::memory_order_relaxed);
        maximum_.store(maximum, std::memory_order_relaxed);
        // This release pairs with the acquire exchange in processSamples, so the block that sees
        // the flag also sees both new bounds.
        clampPending_.store(true, std::memory_order_release);
    }
}

void Counter::processSamples(float** inputs, float** outputs, int frames) {
    const int minimum = minimum_.load(std::memory_order_relaxed);
    const int maximum = maximum_.load(std::memory_order_relaxed);
    if (clampPending_.exchange(false, std::memory_order_acquire)) kernel_.clamp(minimum, maximum);
    // Only input 0's first sample in the block sets the period; its later samples are ignored.
    kernel_.takePeriod(inputs[0][0]);
    // An unlinked reset input is passed as null, so no sample resets. Example: min 1, max 3,
    // period 2, count 1, counter 1 give outputs 1, 2, 2, 3, 3, 1, 1, with each value lasting two
    // samples and wrapping from max to min.
    kernel_.process(linked_.has(1) ? inputs[1] : nullptr, minimum, maximum, outputs[0], frames);
}

}  // namespace sarnox
