// The Moog VCF module: parameters and the per-block call of the ladder kernel.
#include "modules/MoogVCF.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

// Sets up one sample input, one output and a generic editor. Cutoff defaults to 0.58 with a range
// of 0 to 1.16, and resonance defaults to 2 with a range of 0 to 4, both with step 0.1.
MoogVCF::MoogVCF() {
    setType("com.sarnox.MoogVCF");
    namePrefix_ = "Moog VCF";
    channelCounts_.sampleIn = 1;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, CutoffParameter, tr("Cutoff Frequency"), 0.58f,
                                             ParameterWidget::Slider, true, "", 3, 0.0f, 1.16f, 0.1f,
                                             ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, ResonanceParameter, tr("Resonance"), 2.0f, ParameterWidget::Slider,
                                             true, "", 3, 0.0f, 4.0f, 0.1f, ParameterCurve::Linear));
}

bool MoogVCF::init() {
    if (!allocateChannels()) return false;
    // Puts the ladder back to a default-constructed state before the parameters are applied, so a
    // repeated init starts from fresh stages.
    kernel_ = LadderFilterKernel();
    parameterChanged(-1);
    // Applies the values right away, so the ladder has its working values before the first block
    // instead of waiting for processSamples.
    applyPendingParameters();
    return true;
}

// Reads both parameters whatever the id, so one pending pair always describes the whole filter; a
// parameter that cannot be found contributes 0.
void MoogVCF::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    float cutoff = 0.0f, resonance = 0.0f;
    if (Parameter* parameter = getParameter(CutoffParameter)) parameter->getFloat(cutoff);
    if (Parameter* parameter = getParameter(ResonanceParameter)) parameter->getFloat(resonance);
    pendingCutoff_.store(cutoff, std::memory_order_relaxed);
    pendingResonance_.store(resonance, std::memory_order_relaxed);
    // The release store pairs with the acquire exchange in applyPendingParameters, so a block that
    // sees the flag also sees both values stored before it.
    parametersPending_.store(true, std::memory_order_release);
}

void MoogVCF::applyPendingParameters() {
    // Clearing the flag means blocks without a change skip setParameters; a change made after this
    // exchange sets the flag again for the next block.
    if (!parametersPending_.exchange(false, std::memory_order_acquire)) return;
    kernel_.setParameters(pendingCutoff_.load(std::memory_order_relaxed),
                          pendingResonance_.load(std::memory_order_relaxed), StaticDSP::hiddenMode);
}

void MoogVCF::clearOutputs() {
    Gizmol::clearOutputs();
    // Empties the ladder's stages after the base clears the output, so the next run starts without
    // the old filter memory.
    kernel_.resetStages();
}

void MoogVCF::processSamples(float** inputs, float** outputs, int frames) {
    // Done before filtering, so a change takes effect from the first sample of the block.
    applyPendingParameters();
    kernel_.process(inputs[0], outputs[0], frames);
}

}  // namespace sarnox
