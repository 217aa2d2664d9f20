// The eight-channel mixer: parameters, caches, value texts and the per-block mix.
#include "modules/Mixer.h"

#include "engine/DspConversions.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

Mixer::Mixer() {
    setType("com.sarnox.Mixer");
    namePrefix_ = "Mixer";
    channelCounts_.sampleIn = channelCount;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Own;
    for (int c = 0; c < channelCount; ++c) {
        const std::string number = std::to_string(c + 1);
        // Ids come from parameterId, so channel c's pan, mute, solo and volume sit at 4c to 4c +
        // 3, matching the cache indices the block reads; the pan defaults to π/4 within 0..π/2.
        addParameter(std::make_unique<Parameter>(this, parameterId(c, PanOffset), tr("Pan Channel " + number),
                                                 StaticDSP::quarterPiF, ParameterWidget::Slider, true, "", 3, 0.0f,
                                                 StaticDSP::halfPiF, 0.1f, ParameterCurve::Linear));
        addParameter(std::make_unique<Parameter>(this, parameterId(c, MuteOffset), tr("Mute Channel " + number), false,
                                                 ParameterWidget::Checkbox, true, ParameterCurve::Linear));
        addParameter(std::make_unique<Parameter>(this, parameterId(c, SoloOffset), tr("Solo Channel " + number), false,
                                                 ParameterWidget::Checkbox, true, ParameterCurve::Linear));
        addParameter(std::make_unique<Parameter>(this, parameterId(c, VolumeOffset), tr("Volume Channel " + number),
                                                 0.68129206f, ParameterWidget::Slider, true, "dB", 3, 0.0f, 3.1622777f,
                                                 0.1f, ParameterCurve::Gain10dB));
    }
    addParameter(std::make_unique<Parameter>(this, masterVolumeId, tr("Master Volume"), 0.68129206f,
                                             ParameterWidget::Slider, true, "dB", 3, 0.0f, 3.1622777f, 0.1f,
                                             ParameterCurve::Gain10dB));
}

bool Mixer::init() {
    if (!allocateChannels()) return false;
    // A fresh kernel starts every ramp from zero gain, which is what lets the first block fade in.
    kernel_ = MixerKernel();
    // Fills all 33 cache entries and the pan gains, so the first block reads the parameters'
    // values.
    parameterChanged(-1);
    return true;
}

// Each parameter is cached both ways: volumes are read as floats, mute and solo as ints (non-zero
// is on); value and whole start at 0, so a read that leaves them untouched caches 0.
void Mixer::refreshCache(int id) {
    Parameter* parameter = getParameter(id);
    if (!parameter) return;
    float value = 0.0f;
    int whole = 0;
    parameter->getFloat(value);
    parameter->getInt(whole);
    floatCache_[id].store(value, std::memory_order_relaxed);
    intCache_[id].store(whole, std::memory_order_relaxed);
    // Only ids below 32 with offset 0 are pans: id 8 is channel 3's pan and lands at index 8 / 4 =
    // 2; the bound keeps master id 32 (32 % 4 == 0) out.
    if (id < parameterId(channelCount, PanOffset) && id % 4 == PanOffset) {
        const PanLaw law = PanLaw::forAngle(value);
        panCosine_[id / 4].store(law.left, std::memory_order_relaxed);
        panSine_[id / 4].store(law.right, std::memory_order_relaxed);
    }
}

void Mixer::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1) {
        for (int i = 0; i < parameterCount; ++i) refreshCache(i);
    } else if (id >= 0 && id < parameterCount) {
        refreshCache(id);
        // Only a solo switched on clears the others: id 6 (6 % 4 == 2) turned on passes channel 6
        // / 4 = 1.
        if (id < masterVolumeId && id % 4 == SoloOffset && intCache_[id].load(std::memory_order_relaxed) != 0)
            clearOtherSolos(id / 4);
    }
}

void Mixer::clearOtherSolos(int soloed) {
    // Through the setter, so that an editor shows the cleared boxes, and
    // announced, so that the cleared solos' links follow. A solo that is
    // already off is left alone: clearing it again would only echo along
    // its links.
    for (int c = 0; c < channelCount; ++c) {
        const int other = parameterId(c, SoloOffset);
        Parameter* parameter = c == soloed ? nullptr : getParameter(other);
        bool on = false;
        // The soloed channel gets a null parameter and is skipped, as is any solo whose value
        // cannot be read.
        if (!parameter || !parameter->getBool(on) || !on) continue;
        setParameterBool(other, false);
        notifyParameterChanged(other);
    }
}

std::string Mixer::getValueText(const Parameter& parameter) const {
    const int id = parameter.getId();
    float value = 0.0f;
    parameter.getFloat(value);
    // Checked first, since id 32 also passes the modulo test below.
    if (id == masterVolumeId) return gainToText(value);
    if (id < 0 || id >= masterVolumeId) return Gizmol::getValueText(parameter);
    switch (id % 4) {
        case PanOffset:
            if (value == 0.0f) return tr("Left");
            // Exact float comparisons: only the exact values 0, π/4 and π/2 get names; a value
            // near them prints with 6 decimals.
            if (value == StaticDSP::quarterPiF) return tr("Center");
            if (value == StaticDSP::halfPiF) return tr("Right");
            return formatFixed(value, 6);
        case VolumeOffset: return gainToText(value);
        default: return "";
    }
}

void Mixer::processSamples(float** inputs, float** outputs, int frames) {
    // Read the caches once for the whole block.
    for (int c = 0; c < channelCount; ++c) {
        // Channel c reads ids 4c + 3 (volume), 4c + 1 (mute) and 4c + 2 (solo); for c = 2 that is
        // 11, 9 and 10.
        settings_.volume[c] = floatCache_[parameterId(c, VolumeOffset)].load(std::memory_order_relaxed);
        settings_.mute[c] = intCache_[parameterId(c, MuteOffset)].load(std::memory_order_relaxed) != 0;
        settings_.solo[c] = intCache_[parameterId(c, SoloOffset)].load(std::memory_order_relaxed) != 0;
        settings_.panLeft[c] = panCosine_[c].load(std::memory_order_relaxed);
        settings_.panRight[c] = panSine_[c].load(std::memory_order_relaxed);
    }
    settings_.masterVolume = floatCache_[masterVolumeId].load(std::memory_order_relaxed);
    // beginBlock takes this block's settings and sets up the ramps before process runs, so the two
    // calls must stay in this order every block.
    kernel_.beginBlock(settings_, StaticDSP::inverseBufferSize);
    kernel_.process(inputs, settings_, outputs[0], outputs[1], frames);
}

}  // namespace sarnox
