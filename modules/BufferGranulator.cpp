// The buffer granulator: parameters, recording into the rings and the grain run.
#include "modules/BufferGranulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/GrainControls.h"
#include "platform/Translation.h"

namespace sarnox {

// Members initialise in declaration order, so blockSize_ (at least 1) is set before ringSize_ and
// the three vectors sized from it; a block of 256 gives rings of 25600 floats.
BufferGranulator::BufferGranulator()
    : blockSize_(std::max(1, StaticDSP::bufferSize)),
      ringSize_(kRingBlocks * blockSize_),
      left_(ringSize_, 0.0f),
      right_(ringSize_, 0.0f),
      fade_(ringSize_, 0.0f),
      fadeLength_(ringSize_) {
    setType("com.sarnox.BufferGranulator");
    namePrefix_ = "Buffer Granulator";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    // Slider ranges scale with the block size: at 512, the static lengths go up to 5120 and "Fade"
    // defaults to and tops out at 51200.
    const float b = static_cast<float>(blockSize_);
    auto real = [this](int id, const char* name, float value, const char* unit, int decimals, float min, float max,
                       float step) {
        addParameter(std::make_unique<Parameter>(this, id, tr(name), value, ParameterWidget::Slider, true, unit,
                                                 decimals, min, max, step, ParameterCurve::Linear));
    };
    real(MinStaticLengthParameter, "Min Static Length", 0.0f, "samples", 0, 0.0f, 10.0f * b, 0.1f);
    real(MaxStaticLengthParameter, "Max Static Length", 5.0f * b, "samples", 0, 0.0f, 10.0f * b, 0.1f);
    real(ZeroPercentParameter, "Zero Percent", 16383.5f, "", 0, 0.0f, 32767.0f, 0.1f);
    real(MinPitchParameter, "Min Pitch", -2.0f, "x", 3, -2.0f, 2.0f, 0.1f);
    real(MaxPitchParameter, "Max Pitch", 0.0f, "x", 3, -2.0f, 2.0f, 0.1f);
    real(ChangePitchParameter, "Change Pitch", 0.005f, "", 3, 0.0f, 0.01f, 0.0001f);
    real(Stretch1Parameter, "Stretch 1", 1.0f, "", 3, 0.0f, 2.0f, 0.1f);
    real(Stretch2Parameter, "Stretch 2", 0.005f, "", 3, 0.0f, 0.01f, 0.0001f);
    real(FadeParameter, "Fade", 100.0f * b, "samples", 0, 0.0f, 100.0f * b, 1.0f);
    addParameter(std::make_unique<Parameter>(this, FreezeParameter, tr("Freeze"), false, ParameterWidget::Checkbox,
                                             true, ParameterCurve::Linear));
    engine_.restart();
}

bool BufferGranulator::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void BufferGranulator::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // Other parameters need no rebuild here, since readGrainControls reads them at every block.
    if (id != -1 && id != FadeParameter) return;
    // When the hand-over defers this change to the GUI thread, the table is left as it is for now.
    if (handOver_.deferredToGui(id)) return;
    // The clamp to [1, ringSize_] keeps table writes inside fade_, which was sized to the ring; a
    // "Fade" of 0 gives a length of 1.
    const int length = std::clamp(grainControlInt(*this, FadeParameter), 1, ringSize_);
    // The length, the table and the engine's fade index change together under the lock, so a block
    // never sees them half updated.
    EngineLockGuard guard;
    fadeLength_ = length;
    fillFadeTable(fade_.data(), length);
    engine_.resetFadeIndex();
}

void BufferGranulator::clearOutputs() {
    Gizmol::clearOutputs();
    // Zeroing the rings keeps the next run from replaying audio recorded before processing
    // stopped.
    std::fill(left_.begin(), left_.end(), 0.0f);
    std::fill(right_.begin(), right_.end(), 0.0f);
}

void BufferGranulator::processSamples(float** inputs, float** outputs, int frames) {
    bool frozen = false;
    // Freeze is read at every block; a missing parameter leaves it false, so recording goes on.
    if (const Parameter* freeze = getParameter(FreezeParameter)) freeze->getBool(frozen);
    if (!frozen) {
        // At most one ring slot is written: a longer block is cut to blockSize_, and a shorter one
        // leaves the slot's older tail in place.
        const int count = std::min(frames, blockSize_);
        const std::size_t offset = static_cast<std::size_t>(writeSlot_) * blockSize_;
        std::memcpy(left_.data() + offset, inputs[0], sizeof(float) * count);
        std::memcpy(right_.data() + offset, inputs[1], sizeof(float) * count);
        // After slot 99 the writer wraps to 0, overwriting the oldest block.
        writeSlot_ = writeSlot_ + 1 < kRingBlocks ? writeSlot_ + 1 : 0;
    }
    engine_.beginBlock(readGrainControls(*this, MinStaticLengthParameter));
    // The engine gets the ring length, its last index as a float, and ten blocks, the same span as
    // the top of the static-length sliders.
    engine_.process(left_.data(), right_.data(), ringSize_, static_cast<float>(ringSize_ - 1),
                    10.0 * blockSize_, fade_.data(), fadeLength_, outputs[0], outputs[1], frames);
}

}  // namespace sarnox
