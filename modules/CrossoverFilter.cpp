// The crossover filter module: parameter, channel names and the per-block call of the chosen kernel.
#include "modules/CrossoverFilter.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

// Both outputs are complementary bands of input 0. Input 1 carries the crossover frequency in Hz,
// which init labels with the range 0 to Nyquist.
CrossoverFilter::CrossoverFilter() {
    setType("com.sarnox.CrossoverFilter");
    namePrefix_ = "Crossover Filter";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    // The range 0 to 1 with step 1 gives two choices: index 0 is the first-order pair and index 1
    // the fifth-order pair, in the order setChoices lists them.
    Parameter* type = addParameter(std::make_unique<Parameter>(this, CrossoverTypeParameter, tr("Crossover Type"), 0.0f,
                                                               ParameterWidget::Choice, true, "", 0, 0.0f, 1.0f, 1.0f,
                                                               ParameterCurve::Linear));
    type->setChoices({tr("1-Pole, 1-Zero"), tr("5th Order")});
}

bool CrossoverFilter::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Sample Input");
    setChannelLongName(true, 1, "Crossover Frequency Input (Hz) [0, " + formatFloat(StaticDSP::nyquist) + "]");
    setChannelLongName(false, 0, "LP Output");
    setChannelLongName(false, 1, "HP Output");
    // Applying every parameter here sets type_ from the stored choice before the first block runs.
    parameterChanged(-1);
    // Each kernel is started with the same rate constant that processSamples passes it on every
    // block.
    first_.start(StaticDSP::inverseSampleRate);
    fifth_.start(StaticDSP::sampleRateF);
    return true;
}

void CrossoverFilter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == CrossoverTypeParameter) {
        int type = 0;
        if (Parameter* parameter = getParameter(CrossoverTypeParameter)) parameter->getInt(type);
        // Any value of 1 or more maps to 1 and anything else to 0. type stays 0 when the parameter
        // is missing, so processSamples only ever sees 0 or 1.
        type_.store(type >= 1 ? 1 : 0, std::memory_order_relaxed);
    }
}

void CrossoverFilter::clearOutputs() {
    Gizmol::clearOutputs();
    first_.clearHistory();
    fifth_.clearHistory();
    // The remembered frequency is zeroed along with the history.
    fifth_.lastFrequencyHz = 0.0f;
}

void CrossoverFilter::processSamples(float** inputs, float** outputs, int frames) {
    if (type_.load(std::memory_order_relaxed) == 0) {
        first_.process(inputs[0], inputs[1], outputs[0], outputs[1], frames, StaticDSP::inverseSampleRate);
    } else {
        // Only the first sample of the frequency input is passed, so the fifth-order filter reads
        // the frequency once per block; the first-order kernel gets the whole stream.
        fifth_.process(inputs[0], inputs[1][0], outputs[0], outputs[1], frames, StaticDSP::sampleRateF);
    }
}

}  // namespace sarnox
