// The audio buffer: parameters, the rows and the three modes.
#include "modules/AudioBuffer.h"

#include <algorithm>
#include <cmath>

#include "engine/DspConversions.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

AudioBuffer::AudioBuffer() {
    setType("com.sarnox.AudioBuffer");
    namePrefix_ = "Audio Buffer";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    Parameter* mode = addParameter(std::make_unique<Parameter>(this, ModeParameter, tr("Mode"), 0.0f,
                                                               ParameterWidget::Choice, true, "", 0, 0.0f, 2.0f,
                                                               1.0f, ParameterCurve::Linear));
    mode->setChoices({tr("Passthrough"), tr("Capture"), tr("Playback")});
    addParameter(std::make_unique<Parameter>(this, BufferSizeParameter, tr("Buffer Size"), 5.0f,
                                             ParameterWidget::Slider, true, "s", 3, 0.0f, 5.0f, 0.1f,
                                             ParameterCurve::Linear));
    Parameter* depth = addParameter(std::make_unique<Parameter>(this, BitDepthParameter, tr("Bit depth"), 0.0f,
                                                                ParameterWidget::Choice, true, "", 0, 0.0f, 2.0f,
                                                                1.0f, ParameterCurve::Linear));
    depth->setChoices({tr("16 bits"), tr("24 bits"), tr("32 bits float")});
    Parameter* file = addParameter(std::make_unique<Parameter>(this, FileParameter, tr("File"), std::string(),
                                                               ParameterWidget::FileSelector, false, "",
                                                               ParameterCurve::Linear));
    file->setExportable(true);
    addParameter(std::make_unique<Parameter>(this, RecordingParameter, tr("Recording"), 0.0f,
                                             ParameterWidget::ToggleButton, true, "", 0, 0.0f, 1.0f, 1.0f,
                                             ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, PlaybackAmplitudeParameter, tr("Playback Amplitude"), 0.68129206f,
                                             ParameterWidget::Slider, true, "dB", 3, 0.0f, 3.1622777f, 0.1f,
                                             ParameterCurve::Gain10dB));
}

bool AudioBuffer::init() {
    if (!allocateChannels()) return false;
    blockSize_ = std::max(1, StaticDSP::bufferSize);
    totalBlocks_ = (StaticDSP::sampleRate * kSeconds) / blockSize_;
    const std::size_t samples = static_cast<std::size_t>(totalBlocks_) * blockSize_;
    left_.assign(samples, 0.0f);
    right_.assign(samples, 0.0f);
    parameterChanged(-1);
    current_ = 0.0f;
    return true;
}

void AudioBuffer::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    auto value = [this](int which) {
        float v = 0.0f;
        if (const Parameter* parameter = getParameter(which)) parameter->getFloat(v);
        return v;
    };
    if (id == -1 || id == ModeParameter) {
        const float v = value(ModeParameter);
        mode_.store(v >= 0.5f ? (v >= 1.5f ? Playback : Capture) : Passthrough, std::memory_order_relaxed);
    }
    if (id == -1 || id == BufferSizeParameter) {
        const double seconds = std::clamp(static_cast<double>(value(BufferSizeParameter)), 0.0, 5.0);
        const int blocks = static_cast<int>(seconds * 0.2 * totalBlocks_);
        bufferBlocks_.store(std::clamp(blocks, 0, totalBlocks_), std::memory_order_relaxed);
    }
    if (id == -1 || id == BitDepthParameter) {
        const float v = value(BitDepthParameter);
        bitDepth_.store(v >= 0.5f ? (v >= 1.5f ? 32 : 24) : 16, std::memory_order_relaxed);
    }
    if (id == -1 || id == PlaybackAmplitudeParameter) {
        float gain = value(PlaybackAmplitudeParameter);
        if (!std::isfinite(gain)) gain = 0.0f;
        amplitude_.store(gain, std::memory_order_relaxed);
    }
}

std::string AudioBuffer::getValueText(const Parameter& parameter) const {
    if (parameter.getId() == PlaybackAmplitudeParameter) return gainToText(amplitude_.load(std::memory_order_relaxed));
    return ParameterSource::getValueText(parameter);
}

const float* AudioBuffer::row(int channel, int r) const {
    const std::vector<float>& data = channel == 0 ? left_ : right_;
    return data.data() + static_cast<std::size_t>(r) * blockSize_;
}

void AudioBuffer::processSamples(float** inputs, float** outputs, int frames) {
    const int count = std::min(frames, blockSize_);
    const float target = amplitude_.load(std::memory_order_relaxed);
    const float step = (target - current_) / static_cast<float>(blockSize_);
    const int mode = mode_.load(std::memory_order_relaxed);
    const int rows = bufferBlocks_.load(std::memory_order_relaxed);
    if (mode != previousMode_ || blockIndex_ >= rows || blockIndex_ > totalBlocks_) blockIndex_ = 0;
    previousMode_ = mode;
    float* outL = outputs[0];
    float* outR = outputs[1];
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float gain = current_;
    if (mode == Passthrough || rows <= 0 || totalBlocks_ <= 0) {
        for (int n = 0; n < frames; ++n) {
            outL[n] = inL[n] * gain;
            outR[n] = inR[n] * gain;
            gain += step;
        }
    } else {
        float* rowL = left_.data() + static_cast<std::size_t>(blockIndex_) * blockSize_;
        float* rowR = right_.data() + static_cast<std::size_t>(blockIndex_) * blockSize_;
        if (mode == Capture) {
            std::copy(inL, inL + count, rowL);
            std::copy(inR, inR + count, rowR);
            for (int n = 0; n < frames; ++n) {
                outL[n] = inL[n] * gain;
                outR[n] = inR[n] * gain;
                gain += step;
            }
        } else {
            for (int n = 0; n < count; ++n) {
                outL[n] = rowL[n] * gain;
                outR[n] = rowR[n] * gain;
                gain += step;
            }
            for (int n = count; n < frames; ++n) outL[n] = outR[n] = 0.0f;
        }
        ++blockIndex_;
    }
    current_ = std::isfinite(gain) ? (frames >= blockSize_ ? target : gain) : target;
}

}  // namespace sarnox
