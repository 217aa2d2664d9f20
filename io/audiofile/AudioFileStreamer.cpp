// The audio file streamer module: opening and restarting on the GUI thread, playing on the processing thread.
#include "io/audiofile/AudioFileStreamer.h"

#include <algorithm>
#include <cstring>

#include "engine/DspConversions.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "io/audiofile/AudioFileException.h"
#include "io/audiofile/SampleBuffer.h"
#include "io/audiofile/StreamedAudioFile.h"
#include "io/audiofile/Streamer.h"
#include "platform/AppConfig.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

AudioFileStreamer::AudioFileStreamer() {
    setType("com.sarnox.AudioFileStreamer");
    namePrefix_ = "Audio File Streamer";
    channelCounts_.sampleOut = outputCount;
    guiKind_ = GuiKind::Generic;
    capabilities_ |= GizmolCapability::FollowsTempo;
    Parameter* file = addParameter(std::make_unique<Parameter>(this, AudioFileParameter, tr("Audio File"),
                                                               std::string(), ParameterWidget::FileSelector, false,
                                                               "", ParameterCurve::Linear));
    file->setExportable(true);
    // The slider's upper end, 3.1622777, is a linear gain of +10 dB. The value is stored linear
    // and shown in decibels by getValueText.
    addParameter(std::make_unique<Parameter>(this, AmplitudeParameter, tr("Amplitude"), 0.68129206f,
                                             ParameterWidget::Slider, true, "dB", 3, 0.0f, 3.1622777f, 0.1f,
                                             ParameterCurve::Gain10dB));
    Parameter* playing = addParameter(std::make_unique<Parameter>(this, PlayingParameter, tr("Playing"), 0.0f,
                                                                  ParameterWidget::ToggleButton, true, "", 0, 0.0f,
                                                                  1.0f, 1.0f, ParameterCurve::Linear));
    playing->setChoices({tr("Start"), tr("Stop")});
    // "Playing" stays disabled until openFile opens a file for a change of "Audio File".
    playing->setEnabled(false);
}

AudioFileStreamer::~AudioFileStreamer() {
    StreamedAudioFile* file = nullptr;
    SampleBuffer* buffer = nullptr;
    {
        // The pointers are cleared under the mutex, so a block that gets the lock later finds no
        // file. The buffer is released and the file closed after the lock is dropped.
        std::lock_guard<std::mutex> guard(mutex_);
        file = file_;
        buffer = buffer_;
        file_ = nullptr;
        buffer_ = nullptr;
        playing_ = false;
    }
    if (buffer) buffer->release();
    if (file) Streamer::instance().closeFile(file);
}

bool AudioFileStreamer::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    // With no jump pending and current_ at 0, the first block ramps from silence up to the stored
    // amplitude.
    jump_.store(false);
    current_ = 0.0f;
    return true;
}

void AudioFileStreamer::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == AmplitudeParameter) {
        float value = 0.0f;
        if (Parameter* parameter = getParameter(AmplitudeParameter)) parameter->getFloat(value);
        target_.store(value, std::memory_order_relaxed);
        // The change is heard at once (the block's ramp starts from it)
        if (id == AmplitudeParameter) jump_.store(true, std::memory_order_release);
    }
    // kEndReached is a private id that processSamples raises when the file has run out; the other
    // parameter ids stop here.
    if (id != -1 && id != AudioFileParameter && id != PlayingParameter && id != kEndReached) return;
    // Opening, reading ahead and closing are the GUI thread's work
    if (handOver_.deferredToGui(id)) return;

    if (id == kEndReached) {
        setParameterBool(PlayingParameter, false);
        notifyParameterChanged(PlayingParameter);
    } else if (id == PlayingParameter) {
        restart();
    } else {
        openFile(id);
    }
}

void AudioFileStreamer::restart() {
    bool on = false;
    if (Parameter* parameter = getParameter(PlayingParameter)) parameter->getBool(on);
    std::lock_guard<std::mutex> guard(mutex_);
    // playing_ follows the toggle even without a file. Stopping leaves the buffer and position
    // untouched, because the next start rewinds anyway.
    playing_ = on;
    if (!file_ || !on) return;
    // Every start plays from the beginning
    if (buffer_) buffer_->release();
    buffer_ = nullptr;
    file_->seek(0);
    buffer_ = file_->getBuffer(0);
    position_ = 0;
}

void AudioFileStreamer::openFile(int id) {
    std::string path;
    if (Parameter* parameter = getParameter(AudioFileParameter)) parameter->getString(path);
    // At init an empty path is not an error. A user's change still goes on to the open, whose
    // failure is reported.
    if (id == -1 && path.empty()) return;

    // Open and read ahead outside the lock
    AppConfig& config = AppConfig::instance();
    const long frames = config.readLong("Streamer/BufferSize", 32768);
    const long readAhead = config.readLong("Streamer/ReadAhead", 3);
    // The buffer holds at least one block and at most 2^22 frames; the read-ahead count is kept
    // within 1..64. For example, a configured 100 with a 512-frame block becomes 512.
    const int bufferFrames = static_cast<int>(std::clamp<long>(frames, std::max(getBlockSize(), 1), 1L << 22));
    StreamedAudioFile* opened = nullptr;
    std::string failure;
    try {
        opened = Streamer::instance().openRead(path, bufferFrames, static_cast<int>(std::clamp<long>(readAhead, 1, 64)));
    } catch (const AudioFileException& error) {
        failure = error.what();
    }

    // Swap it in under the lock
    StreamedAudioFile* old = nullptr;
    SampleBuffer* oldBuffer = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        old = file_;
        oldBuffer = buffer_;
        file_ = opened;
        buffer_ = opened ? opened->getBuffer(0) : nullptr;
        position_ = 0;
        channels_ = opened ? opened->fileInfo().channels : 0;
        fileSamples_ = opened ? opened->sampleCount() : 0;
        // A user's new file keeps the current play state when it opens; a file opened at init
        // plays at once. A failed open stops playback.
        if (id == -1 || !opened) playing_ = opened != nullptr;
    }
    if (oldBuffer) oldBuffer->release();
    if (old) Streamer::instance().closeFile(old);

    if (!opened) {
        // Only a user's choice is cleared and disables "Playing". The message is shown in both
        // cases.
        if (id == AudioFileParameter) {
            setParameterString(AudioFileParameter, std::string());
            setParameterEnabled(PlayingParameter, false);
        }
        UserNotifier::error(tr("Message"), failure);
        return;
    }
    if (id == AudioFileParameter) setParameterEnabled(PlayingParameter, true);
}

std::string AudioFileStreamer::getValueText(const Parameter& parameter) const {
    if (parameter.getId() == AmplitudeParameter) {
        float value = 0.0f;
        parameter.getFloat(value);
        return gainToText(value);
    }
    return Gizmol::getValueText(parameter);
}

bool AudioFileStreamer::isPlaying() {
    std::lock_guard<std::mutex> guard(mutex_);
    return playing_;
}

int AudioFileStreamer::fileChannels() {
    std::lock_guard<std::mutex> guard(mutex_);
    return channels_;
}

void AudioFileStreamer::processSamples(float** /*inputs*/, float** outputs, int frames) {
    const float target = target_.load(std::memory_order_relaxed);
    // A jump makes the ramp start at the target, so the step is 0. Otherwise the step spreads
    // target minus current over the block: with an inverseBufferSize of 1/256, a ramp from 0 to 1
    // rises by 1/256 per frame.
    if (jump_.exchange(false, std::memory_order_acquire)) current_ = target;
    const float step = (target - current_) * StaticDSP::inverseBufferSize;
    std::unique_lock<std::mutex> guard(mutex_, std::try_to_lock);
    // try_to_lock means the processing thread never waits for the GUI thread's swap. It loses one
    // block to silence and skips the ramp.
    if (!guard.owns_lock()) {
        // The GUI is swapping the file: a block of silence
        for (int c = 0; c < outputCount; ++c) std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
        current_ = target;
        return;
    }
    const int channels = file_ ? channels_ : 0;
    bool ended = false;
    float amplitude = current_;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            float sample = 0.0f;
            if (playing_) {
                // The buffer holds interleaved samples and position_ counts samples, not frames,
                // so each channel of a frame advances it by one.
                if (!buffer_ || position_ >= buffer_->getFill()) {
                    const std::int64_t next =
                        buffer_ ? static_cast<std::int64_t>(buffer_->getOffset()) + buffer_->getFill() : 0;
                    if (buffer_) buffer_->release();
                    buffer_ = nullptr;
                    position_ = 0;
                    // The next buffer starts where this one ended (offset plus fill). For example,
                    // offset 0 and fill 65536 give 65536, and once that reaches sampleCount the
                    // file is over.
                    if (next >= fileSamples_) {
                        // The end: silence from here, the toggle goes off on the GUI thread
                        playing_ = false;
                        ended = true;
                    } else {
                        buffer_ = file_->getBuffer(static_cast<int>(next));
                    }
                }
                if (playing_) sample = buffer_->data()[position_++] * amplitude;
            }
            // Channels beyond the ten outputs are still read, which keeps the interleaving
            // aligned, but they are dropped here.
            if (c < outputCount) outputs[c][i] = sample;
        }
        amplitude += step;
    }
    current_ = target;
    for (int c = std::min(channels, outputCount); c < outputCount; ++c)
        std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
    guard.unlock();
    // The end is reported after the mutex is released. The hand-over replays kEndReached on the
    // GUI thread, or it is handled at once when not deferred.
    if (ended && !handOver_.deferredToGui(kEndReached)) parameterChanged(kEndReached);
}

}  // namespace sarnox
