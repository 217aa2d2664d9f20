// The benchmark's stand-in for an audio output device.
#include "OfflineSink.h"

#include <algorithm>
#include <cmath>

namespace sarnox::bench {

// Nothing is allocated here; channels and buffers wait for init, which needs the DSP settings.
OfflineSink::OfflineSink() {
    setType(kTypeId);
    namePrefix_ = "Offline Sink";
    channelCounts_.sampleIn = 2;
    guiKind_ = GuiKind::None;
    capabilities_ = 0;
    ParameterSource::setName("Offline Sink");
}

// Both side buffers are sized once, to the block size in force now. pullOutputs then fills them
// without allocating.
bool OfflineSink::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, static_cast<std::uint16_t>(Side::Left), "Left");
    setChannelLongName(true, static_cast<std::uint16_t>(Side::Right), "Right");
    left_.assign(static_cast<std::size_t>(getBlockSize()), 0.0f);
    right_.assign(static_cast<std::size_t>(getBlockSize()), 0.0f);
    return true;
}

// Both sides are zeroed first, so nothing from the previous block is left over.
void OfflineSink::pullOutputs(std::int64_t timeSamples) {
    std::fill(left_.begin(), left_.end(), 0.0f);
    std::fill(right_.begin(), right_.end(), 0.0f);
    pullInput(static_cast<std::uint16_t>(Side::Left), timeSamples, left_.data());
    pullInput(static_cast<std::uint16_t>(Side::Right), timeSamples, right_.data());

    // Sound came out, and nothing that a sound card would choke on.
    double sum = 0.0;
    // The sum is taken in double. A single NaN or infinite sample makes the sum non-finite, clears
    // allFinite_ for good and leaves energy_ non-finite too.
    for (std::size_t i = 0; i < left_.size(); ++i) sum += double(left_[i]) * left_[i] + double(right_[i]) * right_[i];
    if (!std::isfinite(sum)) allFinite_ = false;
    energy_ += sum;
    ++blocksPulled_;

    // keepLimit_ is 0 unless keepFrames was called, so nothing is kept by default. Pushes stop at
    // the limit, which lies within the reserved room.
    for (std::size_t i = 0; i < left_.size() && kept_.size() + 2 <= keepLimit_; ++i) {
        kept_.push_back(left_[i]);
        kept_.push_back(right_[i]);
    }
}

// Frees the old buffer before reserving exactly 2 × frames samples, so later pushes in pullOutputs
// never grow the vector.
void OfflineSink::keepFrames(std::size_t frames) {
    kept_.clear();
    kept_.shrink_to_fit();
    keepLimit_ = 2 * frames;
    kept_.reserve(keepLimit_);
}

void OfflineSink::silenceOutputs() {
    std::fill(left_.begin(), left_.end(), 0.0f);
    std::fill(right_.begin(), right_.end(), 0.0f);
}

}  // namespace sarnox::bench
