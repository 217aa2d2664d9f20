// The basic audio buffer: channel names, the resize and the per-sample addressing.
#include "modules/BasicAudioBuffer.h"

#include <cmath>

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

BasicAudioBuffer::BasicAudioBuffer() {
    setType("com.sarnox.BasicAudioBuffer");
    namePrefix_ = "Basic Audio Buffer";
    channelCounts_.sampleIn = 4;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    // Defaults to 5000 ms, accepts 1 to 20000 in steps of 0.1, and is left out of exports.
    Parameter* size = addParameter(std::make_unique<Parameter>(this, SizeParameter, tr("Size in ms"), 5000.0f,
                                                               ParameterWidget::TextBox, false, "", 0, 1.0f,
                                                               20000.0f, 0.1f, ParameterCurve::Linear));
    size->setExportable(false);
}

bool BasicAudioBuffer::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Audio Input");
    setChannelLongName(true, 1, "Position [1, (# of samples)]");
    setChannelLongName(true, 2, "Play Gate");
    setChannelLongName(true, 3, "Record Gate");
    setChannelLongName(false, 0, "Audio Output");
    setChannelLongName(false, 1, "Number of samples in buffer");
    // This runs the first resize, which allocates the buffer.
    parameterChanged(-1);
    return true;
}

void BasicAudioBuffer::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id != -1 && id != SizeParameter) return;
    // When the change arrives on the processing thread it is handed to the GUI thread, so resize
    // only runs there.
    if (handOver_.deferredToGui(id)) return;
    resize();
}

void BasicAudioBuffer::resize() {
    Parameter* parameter = getParameter(SizeParameter);
    float value = 0.0f;
    parameter->getFloat(value);
    const double ms = std::nearbyint(static_cast<double>(value));
    // The negated range test also refuses NaN; the last accepted size is written back and
    // announced.
    if (!(ms >= parameter->getMin() && ms <= parameter->getMax())) {
        setParameterFloat(SizeParameter, static_cast<float>(allocatedMs_));
        notifyParameterChanged(SizeParameter);
        return;
    }
    const int whole = static_cast<int>(ms);
    // The integer division keeps whole seconds only: 5000 ms at 44100 Hz gives 5 * 44100 = 220500
    // samples, 1500 ms gives 44100, and 999 ms gives 0.
    const std::size_t samples = static_cast<std::size_t>(whole / 1000) * static_cast<std::size_t>(StaticDSP::sampleRate);
    // A size that fits in memory already only changes the count; the memory is kept.
    if (allocated_ && whole <= allocatedMs_) {
        count_.store(static_cast<int>(samples), std::memory_order_release);
        return;
    }
    // Allocates before taking the mutex, so the processing thread is kept out only for the swap.
    // The old data ends up in grown and is freed after the guard is released.
    std::vector<float> grown(samples, 0.0f);
    std::lock_guard<std::mutex> hold(mutex_);
    buffer_.swap(grown);
    allocatedMs_ = whole;
    allocated_ = true;
    // The count is published under the mutex, after the swap, so a block that holds the mutex
    // never sees a count larger than the buffer it reads.
    count_.store(static_cast<int>(samples), std::memory_order_release);
}

void BasicAudioBuffer::processSamples(float** inputs, float** outputs, int frames) {
    // Only tries the mutex, so a block never waits on a resize in progress.
    std::unique_lock<std::mutex> hold(mutex_, std::try_to_lock);
    const int count = count_.load(std::memory_order_acquire);
    const float countValue = static_cast<float>(count);
    float* out = outputs[0];
    float* countOut = outputs[1];
    if (!hold.owns_lock()) {
        for (int n = 0; n < frames; ++n) {
            out[n] = 0.0f;
            countOut[n] = countValue;
        }
        return;
    }
    const float* audio = inputs[0];
    const float* position = inputs[1];
    const float* play = inputs[2];
    const float* record = inputs[3];
    float* data = buffer_.data();
    for (int n = 0; n < frames; ++n) {
        // The position is 1-based: 1.4 rounds to index 0, while 0.4 gives -1 and is out of range.
        // A NaN position fails both comparisons and outputs 0.
        const float index = std::nearbyint(position[n] - 1.0f);
        float y = 0.0f;
        if (index >= 0.0f && index < countValue) {
            const int i = static_cast<int>(index);
            // The read comes before the write, so a sample that is both played and recorded
            // outputs the old value.
            if (play[n] == 1.0f) y = data[i];
            if (record[n] == 1.0f) data[i] = audio[n];
        }
        out[n] = y;
        countOut[n] = countValue;
    }
}

}  // namespace sarnox
