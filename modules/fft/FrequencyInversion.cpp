// The frequency inversion: the running maximum and the mirror.
#include "modules/fft/FrequencyInversion.h"

namespace sarnox {

FrequencyInversion::FrequencyInversion() {
    setType("com.sarnox.FrequencyInversion");
    namePrefix_ = "Frequency Inversion";
    channelCounts_.frequencyIn = 1;
    channelCounts_.frequencyOut = 1;
    guiKind_ = GuiKind::None;
}

bool FrequencyInversion::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

// Example: m = 0 with in {1, 3, 2} raises m to 3 and gives {2, 0, 1}; a following frame {1} keeps
// m at 3 and gives {2}. If every input is at or below 0, m stays 0 and out is -in.
float FrequencyInversion::invert(float m, const float* in, float* out, int n) {
    for (int j = 0; j < n; ++j)
        if (in[j] > m) m = in[j];
    for (int j = 0; j < n; ++j) out[j] = m - in[j];
    return m;
}

void FrequencyInversion::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    // m restarts at 0 in every block and carries from frame to frame within the block.
    float m = 0.0f;
    for (int f = 0; f < getFramesPerBlock(); ++f) m = invert(m, inputs[0][f], outputs[0][f], frameLength);
}

}  // namespace sarnox
