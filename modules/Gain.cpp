// The stereo gain module: parameter, value text and the per-block ramp.
#include "modules/Gain.h"

#include "engine/DspConversions.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"
#include "platform/WideLanes.h"

namespace sarnox {

namespace {

#if GIZMOL_WIDE_LANES
// The ramp in AVX2 registers: the same multiplication (and ramp value) per sample, eight at a time.
// Both channels from one row (a mono source into left and right) are read and scaled once.
GIZMOL_WIDE_TARGET void processStereoWide(GainRampKernel& ramp, const float* in0, const float* in1, float* out0,
                                          float* out1, int n) {
    const float start = ramp.current;
    const float step = ramp.increment;
    int i = 0;
    if (step == 0.0f) {
        const __m256 gain = _mm256_set1_ps(start);
        if (in0 == in1) {
            for (; i + 8 <= n; i += 8) {
                const __m256 y = _mm256_mul_ps(_mm256_loadu_ps(in0 + i), gain);
                _mm256_storeu_ps(out0 + i, y);
                _mm256_storeu_ps(out1 + i, y);
            }
        } else {
            for (; i + 8 <= n; i += 8) {
                _mm256_storeu_ps(out0 + i, _mm256_mul_ps(_mm256_loadu_ps(in0 + i), gain));
                _mm256_storeu_ps(out1 + i, _mm256_mul_ps(_mm256_loadu_ps(in1 + i), gain));
            }
        }
        for (; i < n; ++i) {
            out0[i] = in0[i] * start;
            out1[i] = in1[i] * start;
        }
        return;
    }
    ramp.processStereo(in0, in1, out0, out1, n);
}
#endif

}  // namespace

Gain::Gain() {
    setType("com.sarnox.Gain");
    namePrefix_ = "Gain";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, AmplitudeParameter, tr("Amplitude"), 0.68129206f,
                                             ParameterWidget::Slider, true, "dB", 3, 0.0f, 3.1622777f, 0.1f,
                                             ParameterCurve::Gain10dB));
}

bool Gain::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    ramp_.current = 0.0f;
    return true;
}

void Gain::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == AmplitudeParameter) {
        float value = 0.0f;
        if (Parameter* parameter = getParameter(AmplitudeParameter)) parameter->getFloat(value);
        target_.store(value, std::memory_order_relaxed);
    }
}

std::string Gain::getValueText(const Parameter& parameter) const {
    return gainToText(target_.load(std::memory_order_relaxed));
}

void Gain::processSamples(float** inputs, float** outputs, int frames) {
    scaleBlock(inputs, outputs, frames, WideLanes::enabled());
}

void Gain::scaleBlock(float* const* inputs, float* const* outputs, int frames, bool wide) {
    const float target = target_.load(std::memory_order_relaxed);
    ramp_.beginBlock(target, StaticDSP::inverseBufferSize);
#if GIZMOL_WIDE_LANES
    if (wide) processStereoWide(ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
    else
#else
    (void)wide;
#endif
        ramp_.processStereo(inputs[0], inputs[1], outputs[0], outputs[1], frames);
    ramp_.endBlock(target);
}

const void* Gain::sideBySideKind() const {
    static const char kind = 0;
    return &kind;
}

void Gain::processSideBySide(Gizmol* const* modules, int count, bool* handled) {
    // Each gain its own block as processSamples runs it, without the calls through the
    // module's table (its MIDI, magnitude and frequency blocks do nothing).
    const bool wide = WideLanes::enabled();
    for (int i = 0; i < count; ++i) {
        auto* gain = static_cast<Gain*>(modules[i]);
        if (gain->getProcessingMode() != ProcessingMode::Process) continue;
        gain->scaleBlock(gain->getSampleInputs(), gain->getSampleOutputs(), gain->getBlockSize(), wide);
        handled[i] = true;
    }
}

}  // namespace sarnox
