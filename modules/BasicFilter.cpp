// The basic filter module: parameter, channel names and the per-block call of the first-order kernel.
#include "modules/BasicFilter.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/DspConstants.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

BasicFilter::BasicFilter() {
    setType("com.sarnox.BasicFilter");
    namePrefix_ = "Basic Filter";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    // The choice runs 0 to 5 in steps of 1, defaulting to 0 (One-Pole HP); the six labels set next
    // must stay in the index order that typeFromIndex maps to kernel types.
    Parameter* type = addParameter(std::make_unique<Parameter>(this, TypeParameter, tr("Type"), 0.0f,
                                                               ParameterWidget::Choice, true, "", 0, 0.0f, 5.0f,
                                                               1.0f, ParameterCurve::Linear));
    type->setChoices({tr("One-Pole HP"), tr("One-Pole LP"), tr("One-Zero HP"), tr("One-Zero LP"),
                      tr("One-Pole, One-Zero HP"), tr("One-Pole, One-Zero LP")});
}

bool BasicFilter::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Sample Input");
    setChannelLongName(true, 1, "Frequency Input (Hz) [0, " + formatFloat(StaticDSP::nyquist) + "]");
    // Passed to every kernel call; at a 48000 Hz rate it is 12000.
    quarterLimit_ = StaticDSP::sampleRateF * 0.25f;
    // Applying all parameters here sets type_ and raises the history reset before the first block.
    parameterChanged(-1);
    return true;
}

void BasicFilter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // An id of -1 means every parameter, so init reaches this branch too.
    if (id == -1 || id == TypeParameter) {
        int type = 0;
        if (Parameter* parameter = getParameter(TypeParameter)) parameter->getInt(type);
        // This relaxed store comes before the release store of the flag, so a block that acquires
        // the flag also reads this type.
        type_.store(static_cast<int>(FirstOrderFilterKernel::typeFromIndex(type)), std::memory_order_relaxed);
        historyResetPending_.store(true, std::memory_order_release);
    }
}

void BasicFilter::resetState() { kernel_.reset(); }

void BasicFilter::processSamples(float** inputs, float** outputs, int frames) {
    // The plain load spares the locked exchange on most blocks, and the exchange lets only one
    // caller consume a pending reset.
    if (historyResetPending_.load(std::memory_order_relaxed) &&
        historyResetPending_.exchange(false, std::memory_order_acquire))
        kernel_.reset();
    const auto type = static_cast<FirstOrderFilterKernel::Type>(type_.load(std::memory_order_relaxed));
    // A cutoff that holds for the block: coefficients once.
    if (isSampleInputConstant(1))
        kernel_.processSteady(type, inputs[0], inputs[1][0], outputs[0], frames, DspConstants::fromStaticDSP(),
                              quarterLimit_);
    else
        kernel_.process(type, inputs[0], inputs[1], outputs[0], frames, DspConstants::fromStaticDSP(), quarterLimit_);
}

// Only the address of this function-local static matters and it is unique to BasicFilter, so
// modules returning it form one group for processSideBySide; the char's value is never read.
const void* BasicFilter::sideBySideKind() const {
    static const char kind = 0;
    return &kind;
}

bool BasicFilter::poleLane(FirstOrderFilterKernel::PoleLane& lane, const DspConstants& constants) {
    // A module in another mode, or one whose cutoff varies within the block, is left out and its
    // handled entry stays false.
    if (getProcessingMode() != ProcessingMode::Process || !isSampleInputConstant(1)) return false;
    const auto type = static_cast<FirstOrderFilterKernel::Type>(type_.load(std::memory_order_relaxed));
    float** inputs = getSampleInputs();
    // The pending reset is checked only after steadyPole succeeds, so a filter that falls back to
    // processSamples keeps its reset for that call.
    if (!FirstOrderFilterKernel::steadyPole(type, inputs[1][0], constants, lane.a, lane.b)) return false;
    // A plain load first: the exchange (a locked instruction) only when a reset is pending.
    if (historyResetPending_.load(std::memory_order_relaxed) &&
        historyResetPending_.exchange(false, std::memory_order_acquire))
        kernel_.reset();
    // The lane points into this module's own kernel and buffers, so the shared run writes each
    // filter's history and output in place.
    lane.kernel = &kernel_;
    lane.input = inputs[0];
    lane.output = getSampleOutputs()[0];
    return true;
}

void BasicFilter::processSideBySide(Gizmol* const* modules, int count, bool* handled) {
    const DspConstants constants = DspConstants::fromStaticDSP();
    // Every lane runs the same frame count, the engine's block size.
    const int frames = getBlockSize();
    // Eight at a time where the processor has AVX2, else four.
    FirstOrderFilterKernel::PoleLane lanes[8];
    int owners[8];
    // The lanes array holds 8, the largest width; the width in use may be smaller.
    const int width = FirstOrderFilterKernel::sideBySideWidth();
    int filled = 0;
    const auto runFilled = [&] {
        FirstOrderFilterKernel::runPolesSideBySide(lanes, filled, frames);
        for (int k = 0; k < filled; ++k) handled[owners[k]] = true;
        filled = 0;
    };
    for (int i = 0; i < count; ++i) {
        // The cast holds because every module passed here shares BasicFilter's side-by-side kind.
        if (!static_cast<BasicFilter*>(modules[i])->poleLane(lanes[filled], constants)) continue;
        owners[filled++] = i;
        // With a width of 4 and nine qualifying filters, two full runs of four happen here; the
        // ninth is left with filled at 1, is not run by this method, and its handled entry stays
        // false.
        if (filled == width) runFilled();
    }
    // A single one left runs alone (its reset, if any, is done).
    if (filled >= 2) runFilled();
}

}  // namespace sarnox
