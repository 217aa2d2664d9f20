// The benchmark's stand-in for an audio output device.
#include "OfflineSink.h"

#include <algorithm>

#include "engine/EngineLock.h"

namespace sarnox::bench {

OfflineSink::OfflineSink(int blockSize)
    : blockSize_(blockSize), left_(static_cast<std::size_t>(blockSize)), right_(static_cast<std::size_t>(blockSize)),
      frameScratch_(8, nullptr) {
    midiScratch_.reserve(Gizmol::kMidiListCapacity);
}

void OfflineSink::connect(Gizmol& producer, std::uint16_t outputChannel, Side side) {
    EngineLockGuard guard;
    taps_.push_back(Tap{&producer, outputChannel, side});
}

void OfflineSink::pullOutputs(std::int64_t timeSamples) {
    std::fill(left_.begin(), left_.end(), 0.0f);
    std::fill(right_.begin(), right_.end(), 0.0f);
    for (const Tap& tap : taps_) {
        float* samples = nullptr;
        const int answer = tap.producer->getOutputBuffer(tap.channel, timeSamples, &samples, &midiScratch_,
                                                         frameScratch_.data(), frameScratch_.data());
        midiScratch_.clear();
        if (answer <= 0 || !samples) continue;
        float* out = tap.side == Side::Left ? left_.data() : right_.data();
        for (int i = 0; i < blockSize_; ++i) out[i] += samples[i];
    }
    double sum = 0.0;
    for (int i = 0; i < blockSize_; ++i) sum += double(left_[i]) * left_[i] + double(right_[i]) * right_[i];
    energy_ += sum;
    ++blocksPulled_;
}

void OfflineSink::silenceOutputs() {
    std::fill(left_.begin(), left_.end(), 0.0f);
    std::fill(right_.begin(), right_.end(), 0.0f);
}

}  // namespace sarnox::bench
