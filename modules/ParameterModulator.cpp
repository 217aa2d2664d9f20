// The parameter modulator: the per-block step and the user range of "Modulation".
#include "modules/ParameterModulator.h"

#include <cmath>
#include <cstring>

#include "engine/DeviceManager.h"
#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

ParameterModulator::ParameterModulator() {
    setType("com.sarnox.ParameterModulator");
    namePrefix_ = "Parameter Modulator";
    channelCounts_.sampleIn = 1;
    guiKind_ = GuiKind::Own;
    // The range is ±200000 with default 0 and no generic widget; the module's own editor narrows
    // it through the user range.
    modulation_ = addParameter(std::make_unique<Parameter>(this, ModulationParameter, tr("Modulation"), 0.0f,
                                                           ParameterWidget::NoGui, true, "", 3, -200000.0f, 200000.0f,
                                                           0.1f, ParameterCurve::Linear));
}

ParameterModulator::~ParameterModulator() {
    // Removes the listener only when init joined the clock. It uses the pointer form, and skips
    // removal when that returns null.
    if (!listening_) return;
    if (DeviceManager* manager = DeviceManager::existingInstance()) manager->removeListener(this);
}

bool ParameterModulator::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    // The flag keeps a second init from registering the same listener twice.
    if (!listening_) {
        DeviceManager::instance().addListener(this);
        listening_ = true;
    }
    return true;
}

void ParameterModulator::tick(std::int64_t timeSamples) {
    if (!isActive()) return;
    float* samples = getOwnSampleInput(0);
    // Zeroes the whole own input row before pulling, so nothing from an earlier block can be read
    // if the pull writes nothing.
    std::memset(samples, 0, sizeof(float) * static_cast<std::size_t>(getBlockSize()));
    pullInput(0, timeSamples, samples);
    float x = samples[0];
    if (std::isnan(x)) return;  // a NaN would pass the range test and reach every target
    const float minimum = modulation_->getUserMin();
    const float maximum = modulation_->getUserMax();
    // Clamps to the user range. With a range of -1 to 1, an input of 3 becomes 1 and -5 becomes
    // -1; if the minimum ever exceeds the maximum, the maximum wins because it is applied last.
    if (minimum > x) x = minimum;
    if (maximum < x) x = maximum;
    setParameterFloat(ModulationParameter, x);
    // Notifying after the set lets linked parameters read the new value when they react.
    notifyParameterChanged(ModulationParameter);
}

// These four forward to the parameter's user range, which is the same range tick clamps against.
bool ParameterModulator::setModulationMin(float minimum) { return modulation_->setUserMin(minimum); }
bool ParameterModulator::setModulationMax(float maximum) { return modulation_->setUserMax(maximum); }
float ParameterModulator::getModulationMin() const { return modulation_->getUserMin(); }
float ParameterModulator::getModulationMax() const { return modulation_->getUserMax(); }

}  // namespace sarnox
