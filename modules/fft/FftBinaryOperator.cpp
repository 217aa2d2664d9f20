// The per-bin binary operator: parameter, hop-synchronised operator change and the per-frame combination.
#include "modules/fft/FftBinaryOperator.h"

#include "engine/Parameter.h"
#include "modules/fft/FftBinOperatorKernel.h"
#include "modules/fft/FftParameters.h"
#include "platform/Translation.h"

namespace sarnox {

// stream_ is fixed at construction and decides which of processMagnitudes and processFrequencies
// does any work.
SpectralBinaryOperator::SpectralBinaryOperator(SpectralStream stream, const char* typeId, const char* namePrefix)
    : stream_(stream) {
    setType(typeId);
    namePrefix_ = namePrefix;
    // spectralChannelCounts gives two inputs, A and B, and one output, all of the stream's kind.
    channelCounts_ = spectralChannelCounts(stream, 2, 1);
    guiKind_ = GuiKind::Generic;
    // The range 0 to 5 with step 1 matches the kernel's six operators (operatorCount), so each
    // choice value is an operator index.
    auto parameter = std::make_unique<Parameter>(this, OperatorParameter, tr("Operator"), 0.0f, ParameterWidget::Choice,
                                                 true, "", 0, 0.0f, 5.0f, 1.0f, ParameterCurve::Linear);
    std::vector<std::string> choices;
    // The choices follow the kernel's order, so index 3 is "/" and selects the Divide case of
    // apply.
    for (int op = 0; op < SpectralBinOperatorKernel::operatorCount; ++op)
        choices.push_back(tr(SpectralBinOperatorKernel::label(op)));
    parameter->setChoices(choices);
    addParameter(std::move(parameter));
}

bool SpectralBinaryOperator::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void SpectralBinaryOperator::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // Any other id has already gone to the base class and needs nothing more here.
    if (id != -1 && id != OperatorParameter) return;
    const int op =
        SpectralParameters::choiceIndex(getParameter(OperatorParameter), SpectralBinOperatorKernel::operatorCount);
    // For id 0, only pending_ changes. For example, if "*" is chosen while "+" runs,
    // getCurrentOperator stays 0 until the next fftHop, then becomes 2.
    pending_.store(op, std::memory_order_relaxed);
    // With id -1 (init or applying all parameters), the stored operator goes straight into
    // current_ without waiting for a hop.
    if (id == -1) current_.store(op, std::memory_order_relaxed);
}

void SpectralBinaryOperator::fftHop(std::int64_t timeSamples) {
    // The pending operator is copied into current_ before the base hop handling runs.
    current_.store(pending_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    SpectralHopListener::fftHop(timeSamples);
}

void SpectralBinaryOperator::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    // The call is a no-op unless the stream matches, so one class serves both the magnitude and
    // the frequency kind.
    if (stream_ == SpectralStream::Magnitudes) combine(inputs, outputs, frameLength);
}

void SpectralBinaryOperator::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    if (stream_ == SpectralStream::Frequencies) combine(inputs, outputs, frameLength);
}

void SpectralBinaryOperator::combine(float*** inputs, float*** outputs, int frameLength) {
    // For every frame of the block, frame f of A and frame f of B are combined into output frame f
    // over frameLength values, using the operator loaded from current_.
    for (int f = 0; f < getFramesPerBlock(); ++f)
        SpectralBinOperatorKernel::apply(current_.load(std::memory_order_relaxed), inputs[InputA][f], inputs[InputB][f],
                                         outputs[0][f], frameLength);
}

}  // namespace sarnox
