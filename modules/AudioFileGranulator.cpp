// The audio file granulator: the pooled-file choice, the fade table and the grain run.
#include "modules/AudioFileGranulator.h"

#include <algorithm>
#include <cstring>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"
#include "modules/GrainControls.h"
#include "platform/Translation.h"

namespace sarnox {

const char* const AudioFileGranulator::kNoFile = "        None";

AudioFileGranulator::AudioFileGranulator() {
    setType("com.sarnox.AudioFileGranulator");
    namePrefix_ = "Audio File Granulator";
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    MediaPool& pool = MediaPool::instance();
    Parameter* wave = addParameter(std::make_unique<Parameter>(this, WaveFileParameter, tr("Wave File"),
                                                               std::string(kNoFile), ParameterWidget::Choice, false,
                                                               "", ParameterCurve::Linear));
    wave->setExportable(true);
    // The no-file choice comes first, followed by each file the pool holds now. fileLoaded and
    // fileUnloaded keep the list current afterwards.
    wave->addChoice(kNoFile);
    for (const std::string& path : pool.loadedPaths()) wave->addChoice(pool.shortName(path));
    Parameter* shortcut = addParameter(std::make_unique<Parameter>(
        this, MediaPoolShortcutParameter, tr("MediaPool Shortcut"), 0.0f, ParameterWidget::MediaPoolShortcut, false,
        "", 3, 0.0f, 1.0f, 0.1f, ParameterCurve::Linear));
    shortcut->setExportable(true);
    // Builds a linear slider parameter for each numeric grain control.
    auto real = [this](int id, const char* name, float value, int decimals, float min, float max, float step) {
        addParameter(std::make_unique<Parameter>(this, id, tr(name), value, ParameterWidget::Slider, true, "",
                                                 decimals, min, max, step, ParameterCurve::Linear));
    };
    real(MinStaticLengthParameter, "Min Static Length", 0.0f, 0, 0.0f, 4000.0f, 0.1f);
    real(MaxStaticLengthParameter, "Max Static Length", 2000.0f, 0, 0.0f, 4000.0f, 0.1f);
    real(ZeroPercentParameter, "Zero Percent", 16383.5f, 0, 0.0f, 32767.0f, 0.1f);
    real(MinPitchParameter, "Min Pitch", -2.0f, 3, -2.0f, 2.0f, 0.1f);
    real(MaxPitchParameter, "Max Pitch", 0.0f, 3, -2.0f, 2.0f, 0.1f);
    real(ChangePitchParameter, "Change Pitch", 0.005f, 3, 0.0f, 0.01f, 0.0001f);
    real(Stretch1Parameter, "Stretch 1", 1.0f, 3, 0.0f, 2.0f, 0.1f);
    real(Stretch2Parameter, "Stretch 2", 0.005f, 3, 0.0f, 0.01f, 0.0001f);
    real(FadeParameter, "Fade", 4000.0f, 0, 0.0f, 4000.0f, 1.0f);
    // Registering with the pool delivers the fileLoaded and fileUnloaded callbacks. The destructor
    // removes this registration before releasing the file.
    pool.addUser(this);
}

AudioFileGranulator::~AudioFileGranulator() {
    MediaPool::instance().removeUser(this);
    // The file is released under the lock so processSamples never sees the pointers half cleared;
    // releasing it also returns the pool's use count.
    EngineLockGuard guard;
    releaseFile();
}

bool AudioFileGranulator::init() {
    if (!allocateChannels()) return false;
    // The table is allocated once at its largest size, so a change of "Fade" refills it in place
    // without allocating.
    fade_.assign(kMaxFade, 0.0f);
    parameterChanged(-1);
    return true;
}

void AudioFileGranulator::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // Only the file and fade parameters need work here; the other parameters are read per block.
    if (id != -1 && id != WaveFileParameter && id != FadeParameter) return;
    if (handOver_.deferredToGui(id)) return;
    EngineLockGuard guard;
    if ((id == -1 || id == FadeParameter) && !fade_.empty()) {
        // The length is clamped to [1, kMaxFade], so a "Fade" of 0 becomes 1. The engine's fade
        // index is reset after the table is refilled.
        fadeLength_ = std::clamp(grainControlInt(*this, FadeParameter), 1, kMaxFade);
        fillFadeTable(fade_.data(), fadeLength_);
        engine_.resetFadeIndex();
    }
    if (id == -1 || id == WaveFileParameter) takeFile();
}

void AudioFileGranulator::releaseFile() {
    // The use count is returned only when a file was held.
    if (file_) MediaPool::instance().decrementUseCount(filePath_);
    file_ = nullptr;
    filePath_.clear();
    left_ = right_ = nullptr;
    frames_ = 0;
}

void AudioFileGranulator::takeFile() {
    MediaPool& pool = MediaPool::instance();
    std::string name;
    if (const Parameter* wave = getParameter(WaveFileParameter)) wave->getString(name);
    const std::string path = pool.pathForName(name);
    QvAudioFile* file = name == kNoFile ? nullptr : pool.audioFile(path);
    // A pooled file with no channels, no frames or no first-channel data is treated as no file.
    if (file && (file->channelCount() < 1 || file->frameCount() < 1 || !file->channelData(0))) file = nullptr;
    if (file != file_) {
        // The new path is counted before the old file is released.
        if (file) pool.incrementUseCount(path);
        releaseFile();
        if (file) {
            file_ = file;
            filePath_ = path;
            left_ = file->channelData(0);
            // A one-channel file feeds both outputs from channel 0.
            right_ = file->channelCount() > 1 ? file->channelData(1) : left_;
            frames_ = static_cast<int>(std::min<std::int64_t>(file->frameCount(), 0x7fffffff - 16));
        }
    }
    // The engine restarts even when the same file stays selected.
    engine_.restart();
}

void AudioFileGranulator::fileLoaded(const std::string&, const std::string& shortName) {
    Parameter* wave = getParameter(WaveFileParameter);
    if (!wave) return;
    const auto& choices = wave->getChoices();
    if (std::find(choices.begin(), choices.end(), shortName) == choices.end()) wave->addChoice(shortName);
    std::string name;
    wave->getString(name);
    // A file that was chosen while it was absent from the pool is taken once it loads.
    if (name == shortName && !file_) parameterChanged(WaveFileParameter);
}

void AudioFileGranulator::fileUnloaded(const std::string& path, const std::string& shortName) {
    if (Parameter* wave = getParameter(WaveFileParameter)) wave->removeChoice(shortName);
    if (path == filePath_) {
        EngineLockGuard guard;
        file_ = nullptr;  // the pool dropped it whatever its count: forget it without a release
        filePath_.clear();
        left_ = right_ = nullptr;
        frames_ = 0;
    }
}

void AudioFileGranulator::processSamples(float**, float** outputs, int frames) {
    // Without a file, both outputs are silent.
    if (!left_ || frames_ < 1) {
        std::memset(outputs[0], 0, sizeof(float) * frames);
        std::memset(outputs[1], 0, sizeof(float) * frames);
        return;
    }
    // The grain controls are read once per block, starting from the first control parameter.
    engine_.beginBlock(readGrainControls(*this, MinStaticLengthParameter));
    engine_.process(left_, right_, frames_, static_cast<float>(frames_ - 1), static_cast<double>(frames_),
                    fade_.data(), fadeLength_, outputs[0], outputs[1], frames);
}

}  // namespace sarnox
