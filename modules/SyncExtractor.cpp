// The sync extractor module: channel names and the per-block values of the tempo source.
#include "modules/SyncExtractor.h"

#include <algorithm>

#include "engine/StaticDSP.h"
#include "engine/SyncInfo.h"

namespace sarnox {

SyncExtractor::SyncExtractor() {
    setType("com.sarnox.SyncExtractor");
    namePrefix_ = "Sync Extractor";
    channelCounts_.sampleOut = outputCount;
    guiKind_ = GuiKind::None;
    capabilities_ |= GizmolCapability::FollowsTempo;
    // This is 60 / 120 seconds of samples at the sample rate in force. At 48000 Hz it gives 48000
    // × 60 × (1/120) = 24000 samples per beat.
    defaultSamplesPerBeat_ = static_cast<float>(static_cast<double>(StaticDSP::sampleRate) * 60.0 * (1.0 / 120.0));
}

bool SyncExtractor::init() {
    if (!allocateChannels()) return false;
    // The names follow the order of the Output enum, one per output channel.
    static const char* const names[outputCount] = {"Playing (1 or 0)",
                                                   "BPM",
                                                   "Numerator",
                                                   "Denominator",
                                                   "Samples per beat",
                                                   "ppqPos (in 1 ppq)",
                                                   "Last Bar Started at (in 1 ppq)",
                                                   "Trigger on bar Start"};
    for (int k = 0; k < outputCount; ++k) setChannelLongName(false, static_cast<std::uint16_t>(k), names[k]);
    parameterChanged(-1);
    return true;
}

void SyncExtractor::processSamples(float**, float** outputs, int frames) {
    // These are the fallbacks for outputs 0 to 6: stopped, 120 BPM, 4/4, the 120 BPM beat length,
    // and position zero. The bar trigger is filled separately below.
    float values[BarTriggerOutput] = {0.0f, 120.0f, 4.0f, 4.0f, defaultSamplesPerBeat_, 0.0f, 0.0f};
    int barAt = -1;
    // Information is read only while a sync source is set; otherwise the defaults stand.
    if (const SyncInfo* info = getSyncSource() ? getSyncInfo() : nullptr) {
        values[PlayingOutput] = info->playing ? 1.0f : 0.0f;
        values[TempoOutput] = static_cast<float>(info->tempo);
        values[NumeratorOutput] = static_cast<float>(info->timeSigNumerator);
        values[DenominatorOutput] = static_cast<float>(info->timeSigDenominator);
        // A tempo of 0 would divide by zero, so it falls back to the 120 BPM length. At 48000 Hz
        // and 90 BPM the result is 48000 × 60 / 90 = 32000.
        values[SamplesPerBeatOutput] = info->tempo == 0.0
                                           ? defaultSamplesPerBeat_
                                           : static_cast<float>(static_cast<double>(StaticDSP::sampleRate) * 60.0 /
                                                                info->tempo);
        values[PpqPositionOutput] = static_cast<float>(info->ppqPos);
        values[BarStartOutput] = static_cast<float>(info->barStartPos);
        // The pulse is placed only when the bar starts inside this block. With 256 frames, a value
        // of 300 or -1 gives no pulse.
        if (info->samplesToNextBar >= 0 && info->samplesToNextBar < frames) barAt = info->samplesToNextBar;
    }
    // Each of the first seven outputs holds its value across the whole block.
    for (int k = 0; k < BarTriggerOutput; ++k) std::fill(outputs[k], outputs[k] + frames, values[k]);
    float* bar = outputs[BarTriggerOutput];
    // The row is zeroed first, so at most one sample in the block is 1.
    std::fill(bar, bar + frames, 0.0f);
    if (barAt >= 0) bar[barAt] = 1.0f;
}

}  // namespace sarnox
