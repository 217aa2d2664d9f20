// The time-domain convolver module: channel set-up and the per-block call of the kernel.
#include "modules/TimeDomainConvolver.h"

#include <algorithm>

#include "modules/TimeDomainConvolverKernel.h"

namespace sarnox {

TimeDomainConvolver::TimeDomainConvolver() {
    setType("com.sarnox.TimeDomainConvolver");
    namePrefix_ = "Time-Domain Convolver";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::None;
}

bool TimeDomainConvolver::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void TimeDomainConvolver::firstInputLinked(std::uint16_t channelId) {
    if (channelId < 2) linked_[channelId].store(true, std::memory_order_relaxed);
}

void TimeDomainConvolver::lastInputUnlinked(std::uint16_t channelId) {
    if (channelId < 2) linked_[channelId].store(false, std::memory_order_relaxed);
}

void TimeDomainConvolver::processSamples(float** inputs, float** outputs, int frames) {
    if (!linked_[0].load(std::memory_order_relaxed) || !linked_[1].load(std::memory_order_relaxed)) {
        // An unlinked input is silence, and so is its convolution with anything.
        std::fill(outputs[0], outputs[0] + frames, 0.0f);
        std::fill(outputs[1], outputs[1] + frames, 0.0f);
        return;
    }
    TimeDomainConvolverKernel::process(inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

}  // namespace sarnox
