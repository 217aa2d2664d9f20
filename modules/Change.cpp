// The change module: channels and the per-block loop.
#include "modules/Change.h"

#include "platform/Translation.h"

namespace sarnox {

Change::Change() {
    setType("com.sarnox.Change");
    namePrefix_ = "Change";
    channelCounts_.sampleIn = 1;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::None;
}

bool Change::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, tr("Value Input"));
    setChannelLongName(false, 0, tr("Change Output"));
    // A fresh kernel sets the previous sample to 0, so the first output after init() compares
    // against 0: a first input of 0.5 gives 1, of 0 gives 0, of -2 gives -1.
    kernel_ = ChangeKernel();
    parameterChanged(-1);
    return true;
}

void Change::processSamples(float** inputs, float** outputs, int frames) {
    kernel_.process(inputs[0], outputs[0], frames);
}

}  // namespace sarnox
