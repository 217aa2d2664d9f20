// The basic audio file player: parameters, pool notifications and the per-sample reading.
#include "io/audiofile/BasicAudioFilePlayer.h"

#include <climits>
#include <cmath>
#include <memory>

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "io/audiofile/FileInterpolation.h"
#include "io/audiofile/FilePlayerParameters.h"
#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

// Counts beyond int range are capped: 3,000,000,000 frames becomes INT_MAX.
int framesOf(const QvAudioFile& file) {
    const auto frames = file.frameCount();
    return frames > INT_MAX ? INT_MAX : static_cast<int>(frames);
}

}  // namespace

BasicAudioFilePlayer::BasicAudioFilePlayer() {
    setType("com.sarnox.BasicAudioFilePlayer");
    namePrefix_ = "BasicAudioFilePlayer";
    channelCounts_.sampleIn = 4;
    channelCounts_.sampleOut = 4;
    guiKind_ = GuiKind::Generic;
    MediaPool::instance().addUser(this);
    addParameter(makePooledFileParameter(this, WaveFileParameter, tr("Wave File"), PooledFileSlot::poolChoices()));
    addParameter(makeMediaPoolShortcutParameter(this, ShortcutParameter));
    addParameter(makeFileInterpolationParameter(this, InterpolationParameter));
    // Until a file is taken, output 3 reports the engine's sample rate.
    shownRate_.store(StaticDSP::sampleRate, std::memory_order_relaxed);
}

BasicAudioFilePlayer::~BasicAudioFilePlayer() { MediaPool::instance().removeUser(this); }

bool BasicAudioFilePlayer::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, tr("Play Trigger"));
    setChannelLongName(true, 1, tr("Play Gate"));
    setChannelLongName(true, 2, tr("Play Position [0, (# of samples in file-1)]"));
    setChannelLongName(true, 3, tr("Play Amplitude"));
    setChannelLongName(false, 0, tr("Audio Output L"));
    setChannelLongName(false, 1, tr("Audio Output R"));
    setChannelLongName(false, 2, tr("# of samples in audio file"));
    setChannelLongName(false, 3, tr("Sample rate of audio file"));
    parameterChanged(-1);
    return true;
}

void BasicAudioFilePlayer::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == InterpolationParameter)
        interpolation_.store(chosenFileInterpolation(getParameter(InterpolationParameter)), std::memory_order_relaxed);
    if (id != -1 && id != WaveFileParameter) return;
    // Interpolation is stored on any thread; only the file choice waits for the GUI thread.
    if (handOver_.deferredToGui(id)) return;  // the pool belongs to the GUI thread
    std::string text;
    if (Parameter* parameter = getParameter(WaveFileParameter)) parameter->getString(text);
    if (!slot_.choose(text)) {
        shownFrames_.store(0, std::memory_order_relaxed);
        // A failed choice shows 0 frames. The rate is reset only for a user's change, not for the
        // init call.
        if (id == WaveFileParameter) shownRate_.store(StaticDSP::sampleRate, std::memory_order_relaxed);
    }
}

void BasicAudioFilePlayer::fileLoaded(const std::string&, const std::string& shortName) {
    PooledFileSlot::followPool(*this, WaveFileParameter, shortName, true);
}

void BasicAudioFilePlayer::fileUnloaded(const std::string&, const std::string& shortName) {
    PooledFileSlot::followPool(*this, WaveFileParameter, shortName, false);
}

void BasicAudioFilePlayer::takeFile() {
    QvAudioFile* file = slot_.current();
    left_ = file->channelData(0);
    // A mono file feeds both outputs from its single channel.
    right_ = file->channelCount() > 1 ? file->channelData(1) : left_;
    frames_ = left_ ? framesOf(*file) : 0;
    shownFrames_.store(frames_, std::memory_order_relaxed);
    shownRate_.store(file->sampleRate(), std::memory_order_relaxed);
}

void BasicAudioFilePlayer::processSamples(float** inputs, float** outputs, int frames) {
    // A newly chosen file is taken only here, at the start of a block, so the pointers stay fixed
    // for the whole loop.
    if (slot_.takePending()) takeFile();
    const float* trigger = inputs[0];
    const float* gate = inputs[1];
    const float* position = inputs[2];
    const float* amplitude = inputs[3];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const float shownCount = static_cast<float>(shownFrames_.load(std::memory_order_relaxed));
    const float shownRate = static_cast<float>(shownRate_.load(std::memory_order_relaxed));
    for (int k = 0; k < frames; ++k) {
        // The count and rate outputs are written on every frame, even when the audio outputs are
        // silent.
        outputs[2][k] = shownCount;
        outputs[3][k] = shownRate;
    }
    // A file chosen while this block began waits for the next one: play only what was taken.
    if (!slot_.fileOk() || !slot_.current() || frames_ <= 0 || !left_) {
        for (int k = 0; k < frames; ++k) outL[k] = outR[k] = 0.0f;
        return;
    }
    const float count = static_cast<float>(frames_);
    const float* left = left_;
    const float* right = right_;
    bool armed = armed_;
    // The interpolation kind becomes a compile-time constant for the loop, and is chosen again
    // each block.
    withFileInterpolation(interpolation_.load(std::memory_order_relaxed), [&](auto kind) {
        constexpr int Kind = decltype(kind)::value;
        for (int k = 0; k < frames; ++k) {
            const float t = trigger[k];
            // Arming happens before the gate check, so a trigger while the gate is low does not
            // arm. For example, trigger 1 and gate 1 at frame 0 play from that frame; the gate
            // falling to 0 at frame 100 silences and disarms; the gate rising again without a new
            // trigger stays silent.
            if (t > 0.5f && t < 1.5f) armed = true;  // nearest integer 1 (ties go to even)
            if (!(std::fabs(gate[k]) > 0.5f)) {      // nearest integer 0, or not a number
                armed = false;
                outL[k] = outR[k] = 0.0f;
            } else if (!armed) {
                outL[k] = outR[k] = 0.0f;
            } else {
                // The position input goes through clampFramePosition with the frame count. The
                // amplitude is applied per frame with no ramp.
                const float p = clampFramePosition(position[k], count);
                const float a = amplitude[k];
                outL[k] = interpolateFrame<Kind>(left, p) * a;
                outR[k] = interpolateFrame<Kind>(right, p) * a;
            }
        }
    });
    // The armed state carries over into the next block.
    armed_ = armed;
}

}  // namespace sarnox
