// The audio monitor: the tick on the processing thread, the texts at GUI idle.
//
// Implementation notes: the tick decides everything (when the log restarts,
// when a line is due, when the log is complete) and hands the numbers over in
// a ring, in order; the GUI side replays them on its copy of the log. The
// string parameter is therefore only ever written on the GUI thread.
#include "modules/AudioMonitor.h"

#include <cmath>
#include <cstring>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

// A single-precision denormal: exponent field 0, mantissa not 0.
bool isDenormal(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0;
}

// A number in the general format, right-aligned in eight columns.
std::string inEightColumns(float value) {
    std::string text = formatFloat(value);
    if (text.size() < 8) text.insert(0, 8 - text.size(), ' ');
    return text;
}

}  // namespace

AudioMonitor::AudioMonitor() {
    setType("com.sarnox.AudioMonitor");
    namePrefix_ = "Audio Monitor";
    channelCounts_.sampleIn = 1;
    guiKind_ = GuiKind::Generic;
    freeze_ = addParameter(std::make_unique<Parameter>(this, FreezeParameter, tr("Freeze"), false,
                                                       ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, AudioActivityParameter, tr("Audio Activity"), std::string(),
                                             ParameterWidget::TextArea, false, "", ParameterCurve::Linear));
}

AudioMonitor::~AudioMonitor() {
    if (!listening_) return;
    if (DeviceManager* manager = DeviceManager::existingInstance()) manager->removeListener(this);
    if (GuiIdleGenerator* generator = GuiIdleGenerator::existingInstance()) generator->removeListener(this);
}

bool AudioMonitor::scanBlock(const float* samples, int frames, Extremes& extremes) {
    float minimum = extremes.minimum, maximum = extremes.maximum;
    bool denormal = false;
    for (int i = 0; i < frames; ++i) {
        const float x = samples[i];
        maximum = x > maximum ? x : maximum;
        minimum = x < minimum ? x : minimum;
        denormal |= isDenormal(x);
    }
    const bool changed = minimum != extremes.minimum || maximum != extremes.maximum || (denormal && !extremes.denormal);
    extremes.minimum = minimum;
    extremes.maximum = maximum;
    extremes.denormal = extremes.denormal || denormal;
    return changed;
}

std::string AudioMonitor::summaryText(float minimum, float maximum, bool denormal) {
    std::string text = "Min:";
    if (minimum > 0.0f) text += ' ';
    text += inEightColumns(minimum);
    text += " Max:";
    if (maximum >= 0.0f) text += ' ';
    text += inEightColumns(maximum);
    if (denormal) text += " DENORM FOUND!";
    text += "\n\n";
    return text;
}

std::string AudioMonitor::lineText(std::int64_t timeSamples, float firstSample) {
    std::string time = formatInteger(timeSamples);
    if (time.size() < 8) time.insert(0, 8 - time.size(), '0');
    std::string text = time + ' ';
    if (firstSample > 0.0f) text += ' ';
    text += formatFloat(firstSample);
    text += '\n';
    return text;
}

bool AudioMonitor::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    log_ = "Min:" + inEightColumns(0.0f) + " Max:" + inEightColumns(0.0f) + "\n\n";
    {
        EngineLockGuard guard;
        lineCount_ = 0;
        extremes_ = Extremes();
        shownMinimum_.store(0.0f, std::memory_order_relaxed);
        shownMaximum_.store(0.0f, std::memory_order_relaxed);
        shownDenormal_.store(false, std::memory_order_relaxed);
        events_.clear();
    }
    registerListeners();
    return true;
}

void AudioMonitor::registerListeners() {
    if (listening_) return;
    DeviceManager::instance().addListener(this);
    GuiIdleGenerator::instance().addListener(this);
    listening_ = true;
}

void AudioMonitor::tick(std::int64_t timeSamples) {
    if (!isActive()) return;
    bool frozen = false;
    freeze_->getBool(frozen);

    // Pull the input into our own row
    float* samples = getOwnSampleInput(0);
    const int frames = getBlockSize();
    std::memset(samples, 0, sizeof(float) * static_cast<std::size_t>(frames));
    pullInput(0, timeSamples, samples);
    const bool lineDue = timeSamples % samplesPerLine == 0;

    // A complete log starts again from the summary
    if (!frozen && lineCount_ >= linesPerLog) {
        lineCount_ = 0;
        events_.push(Event{Event::Restart, false, extremes_.denormal, extremes_.minimum, extremes_.maximum, 0});
    }

    // Track the extremes
    if (scanBlock(samples, frames, extremes_)) {
        shownMinimum_.store(extremes_.minimum, std::memory_order_relaxed);
        shownMaximum_.store(extremes_.maximum, std::memory_order_relaxed);
        shownDenormal_.store(extremes_.denormal, std::memory_order_relaxed);
    }

    // Log the block's first sample
    if (lineDue && !frozen) {
        ++lineCount_;
        events_.push(Event{Event::Line, lineCount_ == linesPerLog, false, samples[0], 0.0f, timeSamples});
    }
}

void AudioMonitor::onGuiIdle() {
    events_.drain([this](const Event& event) {
        if (event.kind == Event::Restart) {
            log_ = summaryText(event.value, event.maximum, event.denormal);
            return;
        }
        log_ += lineText(event.timeSamples, event.value);
        if (event.publish) {
            setParameterString(AudioActivityParameter, log_);
            notifyParameterChanged(AudioActivityParameter);
        }
    });
}

std::string AudioMonitor::getSummaryText() const {
    return summaryText(shownMinimum_.load(std::memory_order_relaxed), shownMaximum_.load(std::memory_order_relaxed),
                       shownDenormal_.load(std::memory_order_relaxed));
}

}  // namespace sarnox
