// The breeder: parameters and the per-frame blend.
#include "modules/fft/FftBreeder.h"

#include <cstdint>

#include "engine/Parameter.h"
#include "modules/fft/FftBinOperatorKernel.h"
#include "platform/Random.h"
#include "platform/Translation.h"

namespace sarnox {

SpectralBreeder::SpectralBreeder(SpectralStream stream, const char* typeId, const char* namePrefix) : stream_(stream) {
    setType(typeId);
    namePrefix_ = namePrefix;
    channelCounts_ = spectralChannelCounts(stream, 2, 1);
    guiKind_ = GuiKind::Generic;
    // Breed Ratio defaults to 0.5, ranges 0 to 1 with step 0.1, and shows three decimals.
    addParameter(std::make_unique<Parameter>(this, BreedRatioParameter, tr("Breed Ratio"), 0.5f,
                                             ParameterWidget::Slider, true, "", 3, 0.0f, 1.0f, 0.1f,
                                             ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, CrazyGeneticsParameter, tr("Crazy Genetics"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
}

bool SpectralBreeder::init() {
    if (!allocateChannels()) return false;
    // Pushes both parameters into the atomics, so the first block uses the layout's values rather
    // than the field defaults.
    parameterChanged(-1);
    return true;
}

void SpectralBreeder::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // id -1 stands for every parameter.
    if (id == -1 || id == BreedRatioParameter) {
        float ratio = 0.5f;
        // A missing parameter leaves the ratio at 0.5; getFloat writes into ratio.
        if (Parameter* parameter = getParameter(BreedRatioParameter)) parameter->getFloat(ratio);
        weightA_.store(ratio, std::memory_order_relaxed);
    }
    // The flag is read again on a ratio change too, so id 0 and id 1 each leave random_ matching
    // the checkbox.
    if (id == -1 || id == BreedRatioParameter || id == CrazyGeneticsParameter) {
        bool on = false;
        if (Parameter* parameter = getParameter(CrazyGeneticsParameter)) parameter->getBool(on);
        random_.store(on, std::memory_order_relaxed);
    }
}

void SpectralBreeder::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    // Only the kind this instance was built for is blended; a call for the other kind writes
    // nothing.
    if (stream_ == SpectralStream::Magnitudes) breed(inputs, outputs, frameLength);
}

void SpectralBreeder::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    if (stream_ == SpectralStream::Frequencies) breed(inputs, outputs, frameLength);
}

void SpectralBreeder::breed(float*** inputs, float*** outputs, int frameLength) {
    const int frames = getFramesPerBlock();
    if (random_.load(std::memory_order_relaxed)) {
        // The time is cut to 32 bits; seeding before the loop makes frame 0 draw first, then frame
        // 1, and so on.
        Random::seed(static_cast<std::uint32_t>(getCurrentTime()));
        for (int f = 0; f < frames; ++f)
            SpectralBinOperatorKernel::breedRandomly(inputs[InputA][f], inputs[InputB][f], outputs[0][f], frameLength);
        return;
    }
    // Read once per block so every frame of the block uses one ratio; ratio 0.3 gives 0.3 * A +
    // 0.7 * B.
    const float weightA = weightA_.load(std::memory_order_relaxed);
    const float weightB = 1.0f - weightA;
    for (int f = 0; f < frames; ++f)
        SpectralBinOperatorKernel::breed(weightA, weightB, inputs[InputA][f], inputs[InputB][f], outputs[0][f],
                                         frameLength);
}

}  // namespace sarnox
