// The semitonizer: the per-bin rounding to notes.
#include "modules/fft/FftSemitonizer.h"

#include <cstring>

#include "engine/DspTables.h"
#include "modules/fft/FftToMidi.h"

namespace sarnox {

// No parameters and GuiKind::None; one magnitude and one frequency channel in each direction.
SpectralSemitonizer::SpectralSemitonizer() {
    setType("com.sarnox.SpectralSemitonizer");
    namePrefix_ = "Spectral Semitonizer";
    channelCounts_.magnitudeIn = 1;
    channelCounts_.magnitudeOut = 1;
    channelCounts_.frequencyIn = 1;
    channelCounts_.frequencyOut = 1;
    guiKind_ = GuiKind::None;
}

bool SpectralSemitonizer::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void SpectralSemitonizer::semitonize(const float* in, float* out, int n) {
    for (int k = 0; k < n; ++k) {
        // A bin whose note is noNote keeps its value; any other takes the note's table frequency,
        // so 445 Hz goes to note 69 and becomes 440 Hz.
        const int note = SpectralToMidi::noteOfFrequency(in[k]);
        out[k] = note == SpectralToMidi::noNote ? in[k] : midiNoteFrequencies[note];
    }
}

void SpectralSemitonizer::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    // Magnitudes are copied here from the module's own channels, since processMagnitudes does
    // nothing.
    float** magnitudesIn = getMagnitudeInputs()[0];
    float** magnitudesOut = getMagnitudeOutputs()[0];
    // Bytes per frame, worked out once for every copy of the block.
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(frameLength);
    for (int f = 0; f < getFramesPerBlock(); ++f) {
        std::memcpy(magnitudesOut[f], magnitudesIn[f], bytes);
        semitonize(inputs[0][f], outputs[0][f], frameLength);
    }
}

}  // namespace sarnox
