// GizmolVST: the plug-in's parameters as module parameters, values kept before load, automation back from the plug-in.
//
// Implementation notes: the plug-in reports its own changes (automation) from
// any thread. Only the GUI thread moves the module's parameter and its links
// for them; from other threads the value waits in a per-index atomic slot
// until the next GUI idle broadcast. While a change from the plug-in moves the
// links, `automating_` keeps that same value from being sent back.

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "platform/GuiThread.h"
#include "vst/GizmolVST.h"
#include "vst/PluginCall.h"

namespace sarnox {

namespace {

// A text the plug-in wrote, cut at the buffer's end.
std::string bufferText(char* buffer, std::size_t size) {
    buffer[size - 1] = 0;
    return buffer;
}

}  // namespace

void GizmolVST::buildParameters() {
    AEffect* effect = effect_;
    // Values kept before load, in index order, those the plug-in has.
    for (const auto& [index, value] : pendingParameterValues_) {
        if (index < 0 || index >= numParams_) continue;
        const std::int32_t i = index;
        const float v = value;
        callPlugin([&] { effect->setParameter(effect, i, v); });
    }
    automationValues_ = std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(numParams_));
    automationWaiting_ = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(numParams_));
    for (std::int32_t i = 0; i < numParams_; ++i) {
        automationValues_[i].store(0.0f, std::memory_order_relaxed);
        automationWaiting_[i].store(false, std::memory_order_relaxed);
    }

    for (std::int32_t i = 0; i < numParams_; ++i) {
        char label[256] = {};
        char display[256] = {};
        char name[256] = {};
        std::string failure;
        if (!dispatch(effGetParamLabel, i, 0, label, 0.0f, nullptr, failure) ||
            !dispatch(effGetParamDisplay, i, 0, display, 0.0f, nullptr, failure) ||
            !dispatch(effGetParamName, i, 0, name, 0.0f, nullptr, failure))
            logMessage(true, ("doesnt like us reading its parameter " + std::to_string(i)).c_str());
        float value = 0.0f;
        if (!callPlugin([&] { value = effect->getParameter(effect, i); }))
            logMessage(true, ("doesnt like us reading its parameter " + std::to_string(i)).c_str());
        addParameter(std::make_unique<Parameter>(this, i, bufferText(name, sizeof name), value,
                                                 ParameterWidget::Slider, true, std::string(), 3, 0.0f, 1.0f, 0.1f,
                                                 ParameterCurve::Linear));
    }
    parametersBuilt_ = true;
}

// ---------------------------------------------------------------------------
// Setters

template <typename Store>
bool GizmolVST::setBeforeLoad(int id, float value, Store&& store) {
    // The module's own parameters (ids below 0) are never held back.
    if (parametersBuilt_ || id < 0) {
        const bool result = store();
        if (parametersBuilt_ && id >= 0 && guiKind_ == GuiKind::Own) parameterChanged(id);
        return result;
    }
    pendingParameterValues_[id] = value;
    return true;
}

bool GizmolVST::setParameter(int id, const Parameter& from) {
    float value = 0.0f;
    from.getFloat(value);
    return setBeforeLoad(id, value, [&] { return Gizmol::setParameter(id, from); });
}

bool GizmolVST::setParameterBool(int id, bool value) {
    return setBeforeLoad(id, value ? 1.0f : 0.0f, [&] { return Gizmol::setParameterBool(id, value); });
}

bool GizmolVST::setParameterString(int id, const std::string& value) {
    float number = 0.0f;
    if (!parametersBuilt_ && id >= 0) {
        char* end = nullptr;
        const double parsed = std::strtod(value.c_str(), &end);
        number = end != value.c_str() ? static_cast<float>(parsed) : 0.0f;
    }
    return setBeforeLoad(id, number, [&] { return Gizmol::setParameterString(id, value); });
}

bool GizmolVST::setParameterInt(int id, int value) {
    return setBeforeLoad(id, static_cast<float>(value), [&] { return Gizmol::setParameterInt(id, value); });
}

bool GizmolVST::setParameterFloat(int id, float value) {
    return setBeforeLoad(id, value, [&] { return Gizmol::setParameterFloat(id, value); });
}

void GizmolVST::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    AEffect* effect = effect_;
    if ((automating_ && id == automatedIndex_) || !effect || !parametersBuilt_) return;
    if (id >= 0 && id < numParams_) {
        float value = 0.0f;
        if (Parameter* parameter = getParameter(id)) parameter->getFloat(value);
        effect->setParameter(effect, id, value);
    } else if (id == -1) {
        for (std::int32_t i = 0; i < numParams_; ++i) {
            float value = 0.0f;
            if (Parameter* parameter = getParameter(i)) parameter->getFloat(value);
            effect->setParameter(effect, i, value);
        }
    }
}

// ---------------------------------------------------------------------------
// Automation from the plug-in

void GizmolVST::automate(std::int32_t index, float value) {
    if (index < 0 || index >= numParams_ || !parametersBuilt_) return;
    if (GuiThread::isCurrent() && !EngineLock::isProcessingBlock()) {
        automateNow(index, value);
        return;
    }
    automationValues_[index].store(value, std::memory_order_relaxed);
    automationWaiting_[index].store(true, std::memory_order_release);
    automationPending_.store(true, std::memory_order_release);
}

void GizmolVST::automateNow(std::int32_t index, float value) {
    automating_ = true;
    automatedIndex_ = index;
    setParameterFloat(index, value);
    notifyParameterChanged(index);
    automatedIndex_ = -1;
    automating_ = false;
}

// ---------------------------------------------------------------------------
// Value text

std::string GizmolVST::getValueText(const Parameter& parameter) const {
    const int id = parameter.getId();
    char label[256] = {};
    char display[256] = {};
    if (effect_ && id >= 0 && id < numParams_) {
        auto* self = const_cast<GizmolVST*>(this);
        std::string failure;
        if (!self->dispatch(effGetParamLabel, id, 0, label, 0.0f, nullptr, failure) ||
            !self->dispatch(effGetParamDisplay, id, 0, display, 0.0f, nullptr, failure))
            self->logMessage(true, ("doesnt like us reading its parameter " + std::to_string(id)).c_str());
    }
    return bufferText(display, sizeof display) + " (" + bufferText(label, sizeof label) + ")";
}

}  // namespace sarnox
