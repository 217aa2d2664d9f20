// The variable modules' shared parameter and the fill step that writes only on change.
#include "modules/VariableModule.h"

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

VariableModule::VariableModule(float sliderMax) {
    guiKind_ = GuiKind::Own;
    // "Value" defaults to 0, with a full range of -500000 to 500000 and a step of 0.1.
    Parameter* value = addParameter(std::make_unique<Parameter>(this, ValueParameter, tr("Value"), 0.0f,
                                                                ParameterWidget::Slider, true, "", 5, -500000.0f,
                                                                500000.0f, 0.1f, ParameterCurve::Linear));
    // The user range narrows the slider inside the full range. Variable passes 1 as sliderMax, so
    // its slider spans 0 to 1.
    value->setUserMin(0.0f);
    value->setUserMax(sliderMax);
}

bool VariableModule::init() {
    if (!allocateChannels()) return false;
    // Both values start at 0, matching a freshly allocated output. If parameterChanged(-1) then
    // stores 0.5, the first block finds lastWritten_ 0 and writes 0.5; if it stores 0, nothing is
    // written.
    value_.store(0.0f, std::memory_order_relaxed);
    lastWritten_ = 0.0f;
    parameterChanged(-1);
    return true;
}

void VariableModule::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == ValueParameter) {
        float value = 0.0f;
        if (Parameter* parameter = getParameter(ValueParameter)) parameter->getFloat(value);
        value_.store(value, std::memory_order_relaxed);
    }
}

void VariableModule::clearOutputs() {
    Gizmol::clearOutputs();
    // Setting lastWritten_ to 0 matches the zeroed output. A nonzero value then differs, so the
    // next block writes it again; a value of 0 is already held, and that block is skipped.
    lastWritten_ = 0.0f;
}

bool VariableModule::needsWrite(float held, float& value) const {
    // A write is skipped only when both checks agree. For example, after 0.5 is written and a
    // muted block zeroes the output, held is 0, which is not 0.5, so the value is written again.
    value = value_.load(std::memory_order_relaxed);
    // A block in mute or pass-through zeroes the output without us: check that it still holds the value.
    return !(value == lastWritten_ && held == value);
}

void VariableModule::fillSamples(float* out, int frames) {
    float value = 0.0f;
    // The first sample stands for the whole block. The frames <= 0 guard keeps out[0] from being
    // read in an empty block.
    if (frames <= 0 || !needsWrite(out[0], value)) return;
    for (int i = 0; i < frames; ++i) out[i] = value;
    lastWritten_ = value;
    // writeCount_ counts only the blocks that actually wrote, not every block processed.
    ++writeCount_;
}

void VariableModule::fillFrames(float** frames, int frameLength) {
    const int count = getFramesPerBlock();
    float value = 0.0f;
    // frames[0][0] stands for every frame of the block. Either count being zero returns before
    // that element is read.
    if (count <= 0 || frameLength <= 0 || !needsWrite(frames[0][0], value)) return;
    for (int f = 0; f < count; ++f)
        for (int i = 0; i < frameLength; ++i) frames[f][i] = value;
    lastWritten_ = value;
    ++writeCount_;
}

}  // namespace sarnox
