// The audio file looper: parameters, pool notifications, file take-over and the loop kernel.
#include "io/audiofile/AudioFileLooper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "engine/DspConversions.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "engine/SyncInfo.h"
#include "io/audiofile/FileInterpolation.h"
#include "io/audiofile/FilePlayerParameters.h"
#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

/// A speed from the parameter (linked, so outside input): not finite reads as 0.
float saneSpeed(float speed) { return std::isfinite(speed) ? std::clamp(speed, -2.0f, 2.0f) : 0.0f; }

/// The loop of one block: the wrap test before each read keeps the position
/// inside loop start to loop end; a bar restart at sample `restartAt` (or none
/// for a negative index) goes back to the loop start.
template <int Kind, bool Forwards, bool Stereo>
void loopBlock(const float* ch0, const float* ch1, float* out0, float* out1, int frames, int restartAt,
               float loopStart, float loopEnd, float speed, float inverseLoopEnd, float& position, float& phase,
               float& amplitude, float step) {
    // The block works on local copies of position, phase and amplitude, and stores them back once
    // after the loop.
    float p = position;
    float ph = phase;
    float a = amplitude;
    for (int k = 0; k < frames; ++k) {
        // The bar restart takes precedence over the wrap tests on its frame.
        if (k == restartAt) {
            p = loopStart;
            ph = 0.0f;
        } else if (Forwards) {
            // The wrap happens only once the position has passed loopEnd, so loopEnd itself is
            // played. Example: start 0, end 100, speed 1.5: 100.5 goes back to 0.
            if (p > loopEnd) {
                p = loopStart;
                ph = 0.0f;
            }
        } else if (loopStart > p) {
            // Backwards play wraps from below loopStart to loopEnd, with phase 1.
            p = loopEnd;
            ph = 1.0f;
        }
        // fmax and fmin return the non-NaN argument, so a NaN position reads at loopStart instead
        // of outside the data.
        const float q = std::fmin(std::fmax(p, loopStart), loopEnd);  // a position from an earlier loop
        const float left = interpolateFrame<Kind>(ch0, q);
        if (Stereo) {
            out0[k] = left * a;
            out1[k] = interpolateFrame<Kind>(ch1, q) * a;
        } else {
            // In mono both outputs get the same sample, and ch1 is never read.
            out0[k] = out1[k] = left * a;
        }
        p += speed;
        // Phase is the position as a fraction of loopEnd, not of the loop length: position 50 with
        // loopEnd 200 gives 0.25.
        ph = p * inverseLoopEnd;
        // The gain ramps linearly by step each frame, so a change in amplitude does not jump.
        a += step;
    }
    position = p;
    phase = ph;
    amplitude = a;
}

}  // namespace

AudioFileLooper::AudioFileLooper() {
    setType("com.sarnox.AudioFileLooper");
    namePrefix_ = "AudioFileLooper";
    channelCounts_.sampleOut = 2;
    capabilities_ |= GizmolCapability::FollowsTempo;
    guiKind_ = GuiKind::Generic;
    // Registering with the pool is what brings fileLoaded and fileUnloaded calls; the destructor
    // unregisters.
    MediaPool::instance().addUser(this);
    addParameter(makePooledFileParameter(this, AudioFileParameter, tr("Audio File"), PooledFileSlot::poolChoices()));
    addParameter(makeMediaPoolShortcutParameter(this, ShortcutParameter));
    addParameter(std::make_unique<Parameter>(this, SpeedParameter, tr("Speed"), 1.0f, ParameterWidget::Slider, true,
                                             "x", 3, -2.0f, 2.0f, 0.1f, ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, AmplitudeParameter, tr("Amplitude"), 0.68129206f,
                                             ParameterWidget::Slider, true, "dB", 3, 0.0f, 3.1622777f, 0.1f,
                                             ParameterCurve::Gain10dB));
    addParameter(makeFileInterpolationParameter(this, InterpolationParameter));
}

AudioFileLooper::~AudioFileLooper() { MediaPool::instance().removeUser(this); }

bool AudioFileLooper::init() {
    if (!allocateChannels()) return false;
    // An id of -1 makes parameterChanged read every parameter.
    parameterChanged(-1);
    // Starting from zero makes the first block ramp up from silence to the set gain.
    amplitude_ = 0.0f;
    return true;
}

void AudioFileLooper::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // While a sync source is set, the tempo decides the speed in processSamples, so speed changes
    // are skipped; -1 still reads the parameter.
    if (id == -1 || (id == SpeedParameter && !getSyncSource())) {
        float speed = 1.0f;
        if (Parameter* parameter = getParameter(SpeedParameter)) parameter->getFloat(speed);
        // Relaxed order suffices because the audio thread reads speed_ alone, with no other data
        // depending on it.
        speed_.store(saneSpeed(speed), std::memory_order_relaxed);
    }
    if (id == -1 || id == InterpolationParameter)
        interpolation_.store(chosenFileInterpolation(getParameter(InterpolationParameter)), std::memory_order_relaxed);
    if (id != -1 && id != AudioFileParameter) return;
    if (handOver_.deferredToGui(id)) return;  // the pool belongs to the GUI thread
    std::string text;
    if (Parameter* parameter = getParameter(AudioFileParameter)) parameter->getString(text);
    // processSamples takes the chosen file over through slot_.takePending() and takeFile.
    slot_.choose(text);
}

std::string AudioFileLooper::getValueText(const Parameter& parameter) const {
    if (parameter.getId() != AmplitudeParameter) return Gizmol::getValueText(parameter);
    float gain = 0.0f;
    parameter.getFloat(gain);
    // Amplitude is shown as text from gainToText instead of the raw factor.
    return gainToText(gain);
}

void AudioFileLooper::fileLoaded(const std::string&, const std::string& shortName) {
    PooledFileSlot::followPool(*this, AudioFileParameter, shortName, true);
}

void AudioFileLooper::fileUnloaded(const std::string&, const std::string& shortName) {
    PooledFileSlot::followPool(*this, AudioFileParameter, shortName, false);
}

void AudioFileLooper::takeFile() {
    // There is no null test on the file; takeFile runs only after slot_.takePending() answered
    // true.
    QvAudioFile* file = slot_.current();
    const std::vector<int>& markers = file->getMarkers();
    // The last frame index is capped so that loopEnd_ fits an int.
    const long long last = std::min<long long>(file->frameCount() - 1, INT_MAX - 8);
    // Loop bounds come from the first two markers. With fewer than two, loopEnd_ is 0 and the
    // block stays silent. Example: markers {100, 5000} on 3000 frames give 100 to 2999.
    loopStart_ = markers.empty() ? 0 : std::max(markers[0], 0);
    loopEnd_ = static_cast<int>(std::min<long long>(markers.size() < 2 ? 0 : markers[1], last));
    if (loopEnd_ < 0) loopEnd_ = 0;
    // A loop of no length (a file of one frame) plays silence; its inverse stays finite.
    inverseLoopEnd_ = loopEnd_ > 0 ? 1.0f / static_cast<float>(loopEnd_) : 0.0f;
    // The phase carries over a file change: phase 0.5 with a new loopEnd_ of 8000 puts the
    // position at 4000.
    position_ = static_cast<float>(loopEnd_) * phase_;
    channel0_ = file->channelData(0);
    channel1_ = file->channelCount() > 1 ? file->channelData(1) : nullptr;
    // Example: a 44100 Hz file at 48000 Hz steps about 0.919 file frames per output frame. An
    // engine rate of 0 gives infinity, which the next line replaces with 1.
    rateRatio_ = static_cast<float>(file->sampleRate()) / StaticDSP::sampleRateF;
    if (!std::isfinite(rateRatio_)) rateRatio_ = 1.0f;
}

void AudioFileLooper::processSamples(float**, float** outputs, int frames) {
    float gain = 0.0f;
    if (Parameter* parameter = getParameter(AmplitudeParameter)) parameter->getFloat(gain);
    if (!std::isfinite(gain)) gain = 0.0f;
    // The step moves amplitude_ toward the gain over one buffer: from 0 to 1 with 256 frames a
    // buffer, each frame adds 1/256.
    const float step = (gain - amplitude_) * StaticDSP::inverseBufferSize;

    // The file is taken over before the loop bounds and channel pointers below are read.
    if (slot_.takePending()) takeFile();

    bool run = true;
    float speed = rateRatio_ * speed_.load(std::memory_order_relaxed);
    int restartAt = -1;
    const SyncInfo* sync = getSyncSource() ? getSyncInfo() : nullptr;
    if (sync && slot_.current()) {
        run = sync->playing;
        const double tempo = sync->tempo;
        // Tempo sources outside the engine (plug-ins) may report anything: only a real tempo counts.
        if (std::isfinite(tempo) && tempo > 0.0) {
            // One loop is fitted into 240/tempo seconds. Example: tempo 120 gives 2 s, which is
            // 96000 samples at 48000 Hz; a loop of 48000 frames gets speed 0.5. This replaces both
            // rateRatio_ and the speed parameter.
            speed = static_cast<float>((loopEnd_ - loopStart_) / ((240.0 / tempo) * StaticDSP::sampleRate));
            // A restart is passed only when the next bar falls within this block; otherwise
            // restartAt stays -1 and no frame matches it.
            if (sync->samplesToNextBar >= 0 && sync->samplesToNextBar <= frames) restartAt = sync->samplesToNextBar;
        }
    }
    if (!std::isfinite(speed)) speed = 0.0f;

    float* out0 = outputs[0];
    float* out1 = outputs[1];
    // Without anything to play, the block is silent and position and phase reset, so play resumes
    // from the loop start.
    if (!slot_.fileOk() || !run || !slot_.current() || !channel0_ || loopEnd_ <= loopStart_) {
        std::fill(out0, out0 + frames, 0.0f);
        std::fill(out1, out1 + frames, 0.0f);
        position_ = 0.0f;
        phase_ = 0.0f;
        return;
    }
    const float start = static_cast<float>(loopStart_);
    const float end = static_cast<float>(loopEnd_);
    // withFileInterpolation turns the interpolation chosen at run time into the compile-time Kind
    // of loopBlock.
    withFileInterpolation(interpolation_.load(std::memory_order_relaxed), [&](auto kind) {
        constexpr int Kind = decltype(kind)::value;
        const bool stereo = channel1_ != nullptr;
        if (speed > 0.0f) {
            if (stereo)
                loopBlock<Kind, true, true>(channel0_, channel1_, out0, out1, frames, restartAt, start, end, speed,
                                            inverseLoopEnd_, position_, phase_, amplitude_, step);
            else
                loopBlock<Kind, true, false>(channel0_, channel0_, out0, out1, frames, restartAt, start, end, speed,
                                             inverseLoopEnd_, position_, phase_, amplitude_, step);
        } else {
            // A speed of exactly 0 takes the backwards loop, where the position does not move.
            if (stereo)
                loopBlock<Kind, false, true>(channel0_, channel1_, out0, out1, frames, restartAt, start, end, speed,
                                             inverseLoopEnd_, position_, phase_, amplitude_, step);
            else
                loopBlock<Kind, false, false>(channel0_, channel0_, out0, out1, frames, restartAt, start, end, speed,
                                              inverseLoopEnd_, position_, phase_, amplitude_, step);
        }
    });
}

}  // namespace sarnox
