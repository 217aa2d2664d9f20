// The sampler: parameters, pool notifications, MIDI events and the per-span rendering of the twelve voices.
#include "io/audiofile/CheapoSampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "engine/DspConversions.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "io/audiofile/FilePlayerParameters.h"
#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

// Display names of the twelve file choices, indexed by pitch class from 0 (C) to 11 (B); each is
// passed through tr() when its parameter is built.
const char* const kWaveNames[CheapoSampler::kPitchClasses] = {
    "Wave for C",  "Wave for C#", "Wave for D",  "Wave for D#", "Wave for E",  "Wave for F",
    "Wave for F#", "Wave for G",  "Wave for G#", "Wave for A",  "Wave for A#", "Wave for B"};

}  // namespace

// The module has one MIDI input and one sample output per pitch class. The pool choices are read
// once and shared by all twelve file parameters. Parameter id FirstWaveParameter + k ties file
// parameter k to slot k and to voice k.
CheapoSampler::CheapoSampler() {
    setType("com.sarnox.RuvuvevSampler");
    namePrefix_ = "RuvuvevSampler";
    channelCounts_.midiIn = 1;
    channelCounts_.sampleOut = kPitchClasses;
    guiKind_ = GuiKind::Generic;
    MediaPool::instance().addUser(this);
    const std::vector<std::string> choices = PooledFileSlot::poolChoices();
    for (int k = 0; k < kPitchClasses; ++k)
        addParameter(makePooledFileParameter(this, FirstWaveParameter + k, tr(kWaveNames[k]), choices));
    addParameter(makeMediaPoolShortcutParameter(this, ShortcutParameter));
    addParameter(std::make_unique<Parameter>(this, MasterVolumeParameter, tr("Master Volume"), 0.68129206f,
                                             ParameterWidget::Slider, true, "dB", 3, 0.0f, 3.1622777f, 0.1f,
                                             ParameterCurve::Gain10dB));
    // The slice list is reserved here so that splitting the block in processMidi does not allocate
    // on the processing thread.
    reserveBlockSlices(slices_);
}

CheapoSampler::~CheapoSampler() { MediaPool::instance().removeUser(this); }

bool CheapoSampler::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void CheapoSampler::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == MasterVolumeParameter) {
        float gain = 0.0f;
        if (Parameter* parameter = getParameter(MasterVolumeParameter)) parameter->getFloat(gain);
        // A non-finite gain is stored as 0, so the output goes silent instead of carrying NaN or
        // infinity into every sample.
        masterGain_.store(std::isfinite(gain) ? gain : 0.0f, std::memory_order_relaxed);
    }
    if (id != -1 && (id < FirstWaveParameter || id >= FirstWaveParameter + kPitchClasses)) return;
    if (handOver_.deferredToGui(id)) return;  // the pool belongs to the GUI thread
    // k is used both as the slot index and as the id offset, which holds because
    // FirstWaveParameter is 0. Id 4 evaluates only slot 4 (E), and id -1 evaluates all twelve.
    const int first = id == -1 ? 0 : id;
    const int last = id == -1 ? kPitchClasses - 1 : id;
    for (int k = first; k <= last; ++k) {
        std::string text;
        if (Parameter* parameter = getParameter(FirstWaveParameter + k)) parameter->getString(text);
        slots_[k].choose(text);
    }
}

std::string CheapoSampler::getValueText(const Parameter& parameter) const {
    if (parameter.getId() != MasterVolumeParameter) return Gizmol::getValueText(parameter);
    return gainToText(masterGain_.load(std::memory_order_relaxed));
}

void CheapoSampler::fileLoaded(const std::string&, const std::string& shortName) {
    for (int k = 0; k < kPitchClasses; ++k) PooledFileSlot::followPool(*this, FirstWaveParameter + k, shortName, true);
}

void CheapoSampler::fileUnloaded(const std::string&, const std::string& shortName) {
    for (int k = 0; k < kPitchClasses; ++k)
        PooledFileSlot::followPool(*this, FirstWaveParameter + k, shortName, false);
}

void CheapoSampler::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    static const MidiEventList none;
    splitBlockAtMidiEvents(inputs.empty() ? none : inputs[0], slices_, getBlockSize());
}

void CheapoSampler::applyEvent(const MidiEvent& event) {
    const int kind = event.status & 0xF0;
    if (kind == 0xB0) {
        // The low nibble of the status is the channel, so notes from every channel are treated
        // alike. Controller 126 stops all twelve voices at this sample. Every other controller and
        // status kind is ignored.
        if ((event.data1 & 0x7F) != 126) return;
        for (Voice& voice : voices_) {
            voice.playing = false;
            voice.gain = 0.0f;
            voice.position = 0;
        }
        return;
    }
    if (kind != 0x80 && kind != 0x90) return;
    // The octave is dropped: note 61 gives 61 % 12 = 1, so it plays the C# voice, as does note 13.
    const int pitchClass = (event.data1 & 0x7F) % kPitchClasses;
    const int velocity = event.data2 & 0x7F;
    Voice& voice = voices_[pitchClass];
    // A note-off, or a note-on with velocity 0, stops and rewinds only the voice of its own pitch
    // class.
    if (kind == 0x80 || velocity == 0) {
        voice.position = 0;
        voice.gain = 0.0f;
        voice.playing = false;
        return;
    }
    // A file chosen but not yet taken (it is taken at the next block) ignores the note, as does no file.
    const PooledFileSlot& slot = slots_[pitchClass];
    if (!slot.fileOk() || slot.pending() || !slot.current() || !voice.data) return;
    voice.position = 0;
    // The gain is linear in velocity, so a note at velocity 64 sounds about half as loud as one at
    // 127.
    voice.gain = static_cast<float>(velocity) * 0.007874016f;
    voice.playing = true;
}

void CheapoSampler::processSamples(float**, float** outputs, int frames) {
    for (int k = 0; k < kPitchClasses; ++k) {
        // Files chosen since the last block become current here, before any event of the block is
        // applied. The voice is stopped and rewound and reads channel 0 only. Its frame count is
        // capped at INT_MAX so that int positions cannot overflow.
        if (!slots_[k].takePending()) continue;
        Voice& voice = voices_[k];
        voice.position = 0;
        voice.playing = false;
        const QvAudioFile* file = slots_[k].current();
        voice.data = file->channelData(0);
        voice.frames = voice.data ? static_cast<int>(std::min<long long>(file->frameCount(), INT_MAX)) : 0;
    }
    // The master gain ramps linearly from the stored value towards the parameter. With 0.5 stored,
    // a target of 1.0 and an inverse buffer size of 1/256, step is about 0.00195, and the gain
    // reaches 1.0 after 256 frames.
    float master = masterGain_.load(std::memory_order_relaxed);
    float target = 0.0f;
    if (Parameter* parameter = getParameter(MasterVolumeParameter)) parameter->getFloat(target);
    if (!std::isfinite(target)) target = master;
    const float step = (target - master) * StaticDSP::inverseBufferSize;

    float* out[kPitchClasses];
    std::copy(outputs, outputs + kPitchClasses, out);
    int at = 0;
    for (const BlockSlice& slice : slices_) {
        if (slice.kind == BlockSliceKind::Event) {
            applyEvent(slice.event);
            continue;
        }
        const int length = std::min(slice.length, frames - at);
        if (length <= 0) continue;
        for (int k = 0; k < kPitchClasses; ++k) {
            Voice& voice = voices_[k];
            float* y = out[k] + at;
            int sounding = 0;
            // Only the frames left in the file sound. With 1000 frames, position 990 and a
            // 64-frame span, 10 frames sound and 54 are zeroed. A voice past its end stays marked
            // as playing but renders silence until a new note restarts it.
            if (voice.playing && voice.data) sounding = std::clamp(voice.frames - voice.position, 0, length);
            const float* x = voice.data ? voice.data + voice.position : nullptr;
            const float gain = voice.gain;
            for (int j = 0; j < sounding; ++j) y[j] = x[j] * gain * (master + static_cast<float>(j) * step);
            for (int j = sounding; j < length; ++j) y[j] = 0.0f;
            voice.position += sounding;
        }
        master += static_cast<float>(length) * step;
        at += length;
    }
    // Frames after the last span are zeroed when the slices cover less than the block.
    for (int k = 0; k < kPitchClasses; ++k) std::fill(out[k] + at, out[k] + frames, 0.0f);
    // The stored gain is rewritten only while a ramp runs, so a steady gain is left untouched.
    if (step != 0.0f) masterGain_.store(master, std::memory_order_relaxed);
}

}  // namespace sarnox
