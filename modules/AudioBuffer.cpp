// The audio buffer: parameters, the rows and the three modes.
#include "modules/AudioBuffer.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/DspConversions.h"
#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "io/mediapool/MediaPool.h"
#include "platform/Log.h"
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
    GuiIdleGenerator::instance().addListener(this);
}

AudioBuffer::~AudioBuffer() {
    if (GuiIdleGenerator* generator = GuiIdleGenerator::existingInstance()) generator->removeListener(this);
    if (recordFile_) {
        {
            EngineLockGuard guard;
            stopRecording();
        }
        onGuiIdle();
    }
}

bool AudioBuffer::init() {
    if (!allocateChannels()) return false;
    blockSize_ = std::max(1, StaticDSP::bufferSize);
    // Integer division keeps only whole blocks: at 44100 Hz with 512-frame blocks, 220500 / 512
    // gives 430 rows, so the buffer holds 220160 samples, slightly less than five seconds.
    totalBlocks_ = (StaticDSP::sampleRate * kSeconds) / blockSize_;
    const std::size_t samples = static_cast<std::size_t>(totalBlocks_) * blockSize_;
    left_.assign(samples, 0.0f);
    right_.assign(samples, 0.0f);
    // The record ring holds kRecordRows rows of one block each, for the left channel only.
    recordRows_.assign(static_cast<std::size_t>(kRecordRows) * blockSize_, 0.0f);
    // This runs after totalBlocks_ is set because the rows in use are derived from it.
    parameterChanged(-1);
    // Starting the gain at 0 makes the first block ramp up from silence to "Playback Amplitude".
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
        // Thresholds at 0.5 and 1.5 map the choice index to the mode: 0 is Passthrough, 1 is
        // Capture, 2 is Playback.
        mode_.store(v >= 0.5f ? (v >= 1.5f ? Playback : Capture) : Passthrough, std::memory_order_relaxed);
    }
    if (id == -1 || id == BufferSizeParameter) {
        const double seconds = std::clamp(static_cast<double>(value(BufferSizeParameter)), 0.0, 5.0);
        // seconds × 0.2 is the fraction of the five seconds: 2.5 s with 430 rows gives 0.5 × 430 =
        // 215 rows, truncated toward zero. 0 s gives 0 rows, which makes processSamples pass the
        // inputs through.
        const int blocks = static_cast<int>(seconds * 0.2 * totalBlocks_);
        bufferBlocks_.store(std::clamp(blocks, 0, totalBlocks_), std::memory_order_relaxed);
    }
    if (id == -1 || id == BitDepthParameter) {
        const float v = value(BitDepthParameter);
        bitDepth_.store(v >= 0.5f ? (v >= 1.5f ? 32 : 24) : 16, std::memory_order_relaxed);
    }
    if (id == -1 || id == PlaybackAmplitudeParameter) {
        float gain = value(PlaybackAmplitudeParameter);
        // A non-finite gain becomes 0, so playback falls silent instead of carrying NaN into
        // current_.
        if (!std::isfinite(gain)) gain = 0.0f;
        amplitude_.store(gain, std::memory_order_relaxed);
    }
    if (id == -1 || id == FileParameter || id == RecordingParameter) {
        // When the hand-over defers this call to the GUI thread, no file is opened or closed here.
        if (handOver_.deferredToGui(id)) {
            // A linked "Recording" switched off ends the pass at once; arming needs the GUI thread.
            if (id == RecordingParameter && value(RecordingParameter) < 0.5f) stopRecording();
            return;
        }
        std::string path;
        if (const Parameter* file = getParameter(FileParameter)) file->getString(path);
        // "Recording" is enabled only while "File" holds a path; a change of "Recording" itself
        // leaves that state alone.
        if (id != RecordingParameter) setParameterEnabled(RecordingParameter, !path.empty());
        if (id == RecordingParameter) {
            if (value(RecordingParameter) >= 0.5f) {
                armRecording();
            } else {
                {
                    // recording_ and armed_ are shared with the processing thread, so the pass is
                    // ended under the engine lock.
                    EngineLockGuard guard;
                    stopRecording();
                }
                onGuiIdle();  // the file closes and joins the pool now
            }
        }
    }
}

void AudioBuffer::createGui() {
    Gizmol::createGui();
    std::string path;
    if (const Parameter* file = getParameter(FileParameter)) file->getString(path);
    setParameterEnabled(RecordingParameter, !path.empty());
}

void AudioBuffer::armRecording() {
    std::string path;
    if (const Parameter* file = getParameter(FileParameter)) file->getString(path);
    // Nothing is armed without a path, while a file is already open, when no rows are in use, or
    // before init has made the ring.
    if (path.empty() || recordFile_ || bufferBlocks_.load(std::memory_order_relaxed) <= 0 || recordRows_.empty())
        return;
    struct stat status {};
    // An existing path is overwritten only if it is a regular file that libsndfile can open for
    // reading; a directory or non-audio file is logged and left alone.
    if (::stat(path.c_str(), &status) == 0) {
        SF_INFO info{};
        SNDFILE* existing = S_ISREG(status.st_mode) ? sf_open(path.c_str(), SFM_READ, &info) : nullptr;
        if (!existing) {
            logLine(getNamePrefix() + " won't overwrite " + path + ", which is not an audio file");
            return;
        }
        sf_close(existing);
    }
    const int bits = bitDepth_.load(std::memory_order_relaxed);
    SF_INFO info{};
    info.samplerate = StaticDSP::sampleRate;
    info.channels = 1;
    // A depth of 24 gives 24-bit PCM, 32 gives float, and any other value gives 16-bit PCM, all in
    // a WAV container.
    info.format = SF_FORMAT_WAV | (bits == 24 ? SF_FORMAT_PCM_24 : bits == 32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    auto file = std::make_unique<SoundFileWriter>();
    if (!file->open(path, info)) {
        logLine(getNamePrefix() + " can't create audio file " + path);
        return;
    }
    if (bits != 32) sf_command(file->handle(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    // The file is opened before the lock is taken, so disk work stays off the lock. armed_ is
    // stored last with release, so the processing thread's acquire exchange sees the reset head
    // and tail.
    EngineLockGuard guard;
    recordFile_ = std::move(file);
    recordPath_ = path;
    passBegun_ = false;
    recordHead_.store(0, std::memory_order_relaxed);
    recordTail_.store(0, std::memory_order_relaxed);
    finished_.store(false, std::memory_order_relaxed);
    armed_.store(true, std::memory_order_release);
}

void AudioBuffer::stopRecording() {
    // If a pass is running, it ends and finished_ is set. If the module is armed but no pass has
    // begun, finished_ is set only outside a processing block, and the next idle then discards the
    // file.
    armed_.store(false, std::memory_order_relaxed);
    if (recording_) {
        recording_ = false;
        finished_.store(true, std::memory_order_release);
    } else if (recordFile_ && !EngineLock::isProcessingBlock()) {
        finished_.store(true, std::memory_order_release);  // armed, no pass begun: nothing is written
    }
}

void AudioBuffer::drainRecordRing() {
    const std::uint64_t head = recordHead_.load(std::memory_order_acquire);
    std::uint64_t tail = recordTail_.load(std::memory_order_relaxed);
    // This consumes the rows from tail up to head. For example, with tail 127 and head 130 it
    // writes ring slots 127, 0 and 1. Storing tail + 1 with release frees each slot for the
    // processing thread.
    for (; tail < head; ++tail) {
        const float* row = recordRows_.data() + static_cast<std::size_t>(tail % kRecordRows) * blockSize_;
        // A short write counts as one error, and the next rows are still written.
        if (recordFile_ && sf_writef_float(recordFile_->handle(), row, blockSize_) != blockSize_) ++writeErrors_;
        passBegun_ = true;
        recordTail_.store(tail + 1, std::memory_order_release);
    }
}

void AudioBuffer::onGuiIdle() {
    if (!recordFile_) return;
    // finished_ is read before draining. Rows pushed before finished_ was set are then visible to
    // the drain, so the file never closes with its last rows unwritten.
    const bool finished = finished_.load(std::memory_order_acquire);
    drainRecordRing();
    if (finished) finishRecording();
}

void AudioBuffer::finishRecording() {
    std::unique_ptr<SoundFileWriter> file;
    {
        EngineLockGuard guard;
        // Taking the file out under the lock makes recordFileOpen false, and a later onGuiIdle
        // returns early.
        file = std::move(recordFile_);
        finished_.store(false, std::memory_order_relaxed);
    }
    if (!file) return;
    const std::string path = recordPath_;
    if (!passBegun_) {
        file->discard();  // switched off before a pass began: the path keeps what it held
        return;
    }
    if (writeErrors_ != 0) logLine(getNamePrefix() + " could not write every frame to " + path);
    if (!file->commit()) {
        logLine(getNamePrefix() + " can't create audio file " + path);
        return;
    }
    MediaPool& pool = MediaPool::instance();
    // A pooled path with no users is unloaded and loaded again to pick up the new content. While
    // any module uses it, the pool keeps the old content.
    if (pool.contains(path)) {
        if (pool.useCount(path) != 0) {
            logLine(getNamePrefix() + " recorded " + path + ", which is in use: the media pool keeps its earlier content");
            return;
        }
        pool.unload(path);
    }
    pool.load(path);
}

std::string AudioBuffer::getValueText(const Parameter& parameter) const {
    if (parameter.getId() == PlaybackAmplitudeParameter) return gainToText(amplitude_.load(std::memory_order_relaxed));
    return ParameterSource::getValueText(parameter);
}

const float* AudioBuffer::row(int channel, int r) const {
    const std::vector<float>& data = channel == 0 ? left_ : right_;
    // Any channel other than 0 selects the right buffer, and r is not range-checked, so it must be
    // below totalBlocks().
    return data.data() + static_cast<std::size_t>(r) * blockSize_;
}

void AudioBuffer::processSamples(float** inputs, float** outputs, int frames) {
    // Only up to one block's worth of frames is copied into or played from a row.
    const int count = std::min(frames, blockSize_);
    const float target = amplitude_.load(std::memory_order_relaxed);
    // The gain ramps from current_ to the target over blockSize_ samples. Going from 0 to 1 with
    // 512-frame blocks, step is 1/512.
    const float step = (target - current_) / static_cast<float>(blockSize_);
    const int mode = mode_.load(std::memory_order_relaxed);
    const int rows = bufferBlocks_.load(std::memory_order_relaxed);
    // Row 0 restarts on a mode change or at the loop end. previousMode_ starts at 3, so the first
    // block always restarts. Each restart ends a running pass and starts an armed one, so a pass
    // covers rows 0 to rows − 1 once.
    if (mode != previousMode_ || blockIndex_ >= rows || blockIndex_ > totalBlocks_) {
        if (recording_) {
            recording_ = false;
            finished_.store(true, std::memory_order_release);
        }
        blockIndex_ = 0;
        if (armed_.exchange(false, std::memory_order_acquire)) recording_ = true;
    }
    previousMode_ = mode;
    // The row is copied before Capture writes this block into it, so in Capture mode the ring gets
    // the row as it stood from the previous loop.
    if (recording_ && rows > 0 && totalBlocks_ > 0) {
        const std::uint64_t head = recordHead_.load(std::memory_order_relaxed);
        // The ring is full when head − tail reaches kRecordRows. The row is then dropped and
        // counted rather than waited for.
        if (head - recordTail_.load(std::memory_order_acquire) < static_cast<std::uint64_t>(kRecordRows)) {
            std::memcpy(recordRows_.data() + static_cast<std::size_t>(head % kRecordRows) * blockSize_,
                        left_.data() + static_cast<std::size_t>(blockIndex_) * blockSize_, sizeof(float) * blockSize_);
            recordHead_.store(head + 1, std::memory_order_release);
        } else {
            droppedRows_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    float* outL = outputs[0];
    float* outR = outputs[1];
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float gain = current_;
    // With no rows in use, the inputs pass through scaled, and blockIndex_ does not advance.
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
            // Frames beyond one block have no row data to play, so they are zeroed.
            for (int n = count; n < frames; ++n) outL[n] = outR[n] = 0.0f;
        }
        ++blockIndex_;
    }
    // A full block snaps the gain to the target, removing rounding drift. A shorter block keeps
    // the partial gain: 256 of 512 frames from 0 to 1 leaves 0.5. A non-finite gain falls back to
    // the target.
    current_ = std::isfinite(gain) ? (frames >= blockSize_ ? target : gain) : target;
}

}  // namespace sarnox
