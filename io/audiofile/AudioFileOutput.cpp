// The audio file output module: the tick on the processing thread, opening and closing on the GUI thread.
#include "io/audiofile/AudioFileOutput.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "io/audiofile/AudioFileException.h"
#include "io/audiofile/SoundFileAccess.h"
#include "io/audiofile/StreamedAudioFile.h"
#include "io/audiofile/Streamer.h"
#include "platform/AppConfig.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

AudioFileOutput::AudioFileOutput(int channels) {
    setType("com.sarnox.AudioFileOutput_" + std::to_string(channels));
    namePrefix_ = "Audio File Output";
    channelCounts_.sampleIn = static_cast<std::uint32_t>(std::max(channels, 0));
    guiKind_ = GuiKind::Generic;
    Parameter* depth = addParameter(std::make_unique<Parameter>(this, BitDepthParameter, tr("Bit depth"), 0.0f,
                                                                ParameterWidget::Choice, true, "", 0, 0.0f, 2.0f,
                                                                1.0f, ParameterCurve::Linear));
    depth->setChoices({tr("16 bits"), tr("24 bits"), tr("32 bits float")});
    Parameter* file = addParameter(std::make_unique<Parameter>(this, FileParameter, tr("File"), std::string(),
                                                               ParameterWidget::FileSelector, false, "",
                                                               ParameterCurve::Linear));
    file->setExportable(true);
    Parameter* recording = addParameter(std::make_unique<Parameter>(this, RecordingParameter, tr("Recording"), 0.0f,
                                                                    ParameterWidget::ToggleButton, true, "", 0, 0.0f,
                                                                    1.0f, 1.0f, ParameterCurve::Linear));
    recording->setChoices({tr("Start"), tr("Stop")});
}

// The manager is left only if init joined it. The file pointer is taken and cleared under the
// engine lock so a tick cannot reach it afterwards; the close itself runs once the lock is
// released.
AudioFileOutput::~AudioFileOutput() {
    if (listening_)
        if (DeviceManager* manager = DeviceManager::existingInstance()) manager->removeListener(this);
    StreamedAudioFile* file = nullptr;
    {
        EngineLockGuard guard;
        file = file_;
        file_ = nullptr;
        recording_ = false;
    }
    if (file) Streamer::instance().closeFile(file);
}

// Repeated calls rebuild the interleave buffer, and the listening_ flag keeps the module from
// joining the device manager's listeners twice.
bool AudioFileOutput::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    {
        EngineLockGuard guard;
        // One float per channel per frame of a block. The tick writes only while this size covers
        // channels times frames.
        interleave_.assign(static_cast<std::size_t>(getChannelCounts().sampleIn) * getBlockSize(), 0.0f);
        recording_ = false;
    }
    if (!listening_) {
        DeviceManager::instance().addListener(this);
        listening_ = true;
    }
    return true;
}

void AudioFileOutput::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == BitDepthParameter) {
        int depth = 0;
        if (Parameter* parameter = getParameter(BitDepthParameter)) parameter->getInt(depth);
        // Choice 0 gives 16 bits, 1 gives 24 and 2 gives 32. Any other value keeps the previous
        // depth.
        if (depth >= 0 && depth <= 2) bits_ = depth == 0 ? 16 : depth == 1 ? 24 : 32;
    }
    if (id == RecordingParameter) {
        // Opening and closing files is the GUI thread's work
        if (handOver_.deferredToGui(id)) return;
        bool on = false;
        if (Parameter* parameter = getParameter(RecordingParameter)) parameter->getBool(on);
        if (on)
            startRecording();
        else
            stopRecording();
    }
}

std::string AudioFileOutput::notAudioText(const std::string& path) {
    return "Not overwriting a file that is not an audio file : " + path;
}

// Callers hold the engine lock. Clearing stopRequest_ here keeps a stop served by the tick from
// closing a later recording.
void AudioFileOutput::closeLocked() {
    if (file_) Streamer::instance().closeFile(file_);
    file_ = nullptr;
    recording_ = false;
    stopRequest_ = false;
}

void AudioFileOutput::startRecording() {
    // A file still open is closed first: its recording ends here
    {
        EngineLockGuard guard;
        closeLocked();
    }
    std::string path;
    if (Parameter* parameter = getParameter(FileParameter)) parameter->getString(path);
    // An empty "File" records nothing, and any earlier file has already been closed above.
    if (path.empty()) return;

    // A path from a layout never replaces a file that is not audio
    struct stat status {};
    // A missing path skips the probe and is simply created. An existing audio file is overwritten;
    // only a refusal of NotRegular or NotAudio stops the recording.
    if (::stat(path.c_str(), &status) == 0) {
        SF_INFO info{};
        SoundFileRefusal refusal = SoundFileRefusal::None;
        if (SNDFILE* existing = openSoundFileForReading(path, info, refusal)) sf_close(existing);
        if (refusal == SoundFileRefusal::NotRegular || refusal == SoundFileRefusal::NotAudio) {
            UserNotifier::error(tr("Message"), notAudioText(path));
            return;
        }
    }

    const int channels = static_cast<int>(getChannelCounts().sampleIn);
    // At least one block of every channel, so a tick's samples go over whole
    const long configured = AppConfig::instance().readLong("Streamer/BufferSize", 32768);
    const long oneBlock = static_cast<long>(channels) * std::max(getBlockSize(), 1);
    // The configured size is raised to at least one block and capped at 2^26. For example, 2
    // channels with a block of 512 frames give 1024, so a configured 100 becomes 1024, while the
    // default 32768 is kept.
    const int bufferSize = static_cast<int>(std::min<long>(std::max(configured, oneBlock), 1L << 26));
    try {
        // The file is opened outside the engine lock, and only storing the result takes it. If
        // openWrite throws, file_ stays null and recording_ stays false, as closeLocked left them.
        StreamedAudioFile* file = Streamer::instance().openWrite(path, StaticDSP::sampleRate, bits_, channels,
                                                                 bufferSize);
        EngineLockGuard guard;
        file_ = file;
        stopRequest_ = false;
        recording_ = true;
    } catch (const AudioFileException& error) {
        UserNotifier::error(tr("Message"), error.what());
    }
}

void AudioFileOutput::stopRecording() {
    EngineLockGuard guard;
    stopRequest_ = true;
    // No tick comes while processing is stopped: serve the stop now
    DeviceManager* manager = DeviceManager::existingInstance();
    if (!manager || !manager->running()) closeLocked();
}

void AudioFileOutput::tick(std::int64_t timeSamples) {
    const int channels = static_cast<int>(getChannelCounts().sampleIn);
    const int frames = getBlockSize();

    // Pull every input into its own row
    for (int c = 0; c < channels; ++c) {
        float* row = getOwnSampleInput(static_cast<std::uint32_t>(c));
        // The row is cleared every tick, so it starts silent whatever the previous tick left in
        // it.
        std::memset(row, 0, sizeof(float) * static_cast<std::size_t>(frames));
        pullInput(static_cast<std::uint16_t>(c), timeSamples, row);
    }

    // Interleave and hand the block over
    if (recording_ && file_ && interleave_.size() >= static_cast<std::size_t>(channels) * frames) {
        const bool clip = file_->bitWidth() != 32;
        float* out = interleave_.data();
        for (int c = 0; c < channels; ++c) {
            const float* row = getOwnSampleInput(static_cast<std::uint32_t>(c));
            for (int i = 0; i < frames; ++i) {
                float x = row[i];
                // Integer files are clipped to -1..1, so 1.3 is written as 1.0. Float files keep
                // the value as it is.
                if (clip) x = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
                // Frames are interleaved: with 2 channels, frame 0 goes to slots 0 and 1 and frame
                // 1 to slots 2 and 3.
                out[i * channels + c] = x;
            }
        }
        // The count passed is in samples (channels times frames), not frames.
        file_->write(out, channels * frames);
    }

    // A stop asked for by stopRecording while processing runs is served here, after this block's
    // samples have been written.
    if (stopRequest_ && file_) closeLocked();
}

}  // namespace sarnox
