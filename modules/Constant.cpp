// The constant module: the value types, naming, and writing the output only when needed.
#include "modules/Constant.h"

#include <cstring>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

// Kept as a double; both it and its inverse are rounded to float only at the end.
constexpr double twelfthRootOfTwo = 1.0594630943592953;
// Computed once when the program starts.
const float inverseTwelfthRootOfTwo = static_cast<float>(1.0 / twelfthRootOfTwo);

// Compares bit patterns rather than using ==, so 0.0 and -0.0 count as different and a NaN equals
// itself, which lets a NaN value be skipped like any other once written.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

Constant::Constant() {
    setType("com.sarnox.Constant");
    namePrefix_ = "Constant";
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    // The 13 choices are in the order of ValueType, so the chosen index is the type itself.
    Parameter* type = addParameter(std::make_unique<Parameter>(this, ValueTypeParameter, tr("Value Type"), 0.0f,
                                                               ParameterWidget::Choice, false, "", 0, 0.0f, 12.0f,
                                                               1.0f, ParameterCurve::Linear));
    type->setChoices({tr("Value"), tr("Sample Rate"), tr("1/Sample Rate"), tr("Nyquist"), tr("Buffer Size"),
                      tr("1/Buffer Size"), tr("Pi"), tr("Pi/2"), tr("Pi/4"), tr("2*Pi"), tr("12th root of 2"),
                      tr("1/12th root of 2"), tr("e")});
    addParameter(std::make_unique<Parameter>(this, ValueParameter, tr("Value"), 0.0f, ParameterWidget::TextBox, false,
                                             "", 9, -200000.0f, 200000.0f, 0.1f, ParameterCurve::Linear));
    trackOutputChanges();
}

float Constant::valueOfType(int type, float typedValue) {
    switch (type) {
        case TypedValue: return typedValue;
        case SampleRate: return StaticDSP::sampleRateF;
        case InverseSampleRate: return StaticDSP::inverseSampleRate;
        case Nyquist: return StaticDSP::nyquist;
        case BufferSize: return static_cast<float>(StaticDSP::bufferSize);
        case InverseBufferSize: return StaticDSP::inverseBufferSize;
        case Pi: return StaticDSP::piF;
        case HalfPi: return StaticDSP::halfPiF;
        case QuarterPi: return StaticDSP::quarterPiF;
        case TwoPi: return StaticDSP::twoPiF;
        case TwelfthRootOfTwo: return static_cast<float>(twelfthRootOfTwo);
        case InverseTwelfthRootOfTwo: return inverseTwelfthRootOfTwo;
        case E: return 2.7182817f;
        default: return typedValue;
    }
}

// A typed value names the module by its number at six decimals; an unknown type gives an empty
// name.
std::string Constant::nameOfType(int type, float typedValue) {
    switch (type) {
        case TypedValue: return formatFixed(typedValue, 6);
        case SampleRate: return "Sample Rate";
        case InverseSampleRate: return "1/Sample Rate";
        case Nyquist: return "Nyquist";
        case BufferSize: return "Buffer Size";
        case InverseBufferSize: return "1/Buffer Size";
        case Pi: return "Pi";
        case HalfPi: return "Pi/2";
        case QuarterPi: return "Pi/4";
        case TwoPi: return "2Pi";
        case TwelfthRootOfTwo: return "12th root of 2";
        case InverseTwelfthRootOfTwo: return "1/12th root of 2";
        case E: return "e";
        default: return "";
    }
}

bool Constant::init() {
    if (!allocateChannels()) return false;
    value_.store(0.0f, std::memory_order_relaxed);
    // lastWritten_ restarts at 0 along with the value; parameterChanged(-1) then applies the
    // stored type without renaming the module, since renaming happens only for id 0 and 1.
    lastWritten_ = 0.0f;
    parameterChanged(-1);
    return true;
}

void Constant::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    Parameter* typeParameter = getParameter(ValueTypeParameter);
    Parameter* valueParameter = getParameter(ValueParameter);
    if (!typeParameter || !valueParameter) return;
    float typed = 0.0f;
    valueParameter->getFloat(typed);
    if (id == -1 || id == ValueTypeParameter) {
        int type = 0;
        typeParameter->getInt(type);
        // An out-of-range type returns before any store, so the value, the type, the Value
        // parameter and the name stay as they were.
        if (type < 0 || type >= valueTypeCount) return;  // keeps the current value and name
        const float value = valueOfType(type, typed);
        type_.store(type, std::memory_order_relaxed);
        // The value is stored before wakeUp(), so a block that held still sees the new value once
        // it is woken.
        value_.store(value, std::memory_order_seq_cst);
        wakeUp();
        // Writing the value back makes the Value parameter show the chosen constant.
        setParameterFloat(ValueParameter, value);
        // Renaming goes through the hand-over: when it is deferred to the GUI thread, the name is
        // set there instead.
        if (id == ValueTypeParameter && !handOver_.deferredToGui(id)) setName(nameOfType(type, value));
    } else if (id == ValueParameter) {
        // Under a constant type, the typed number is discarded by writing the current value back.
        if (type_.load(std::memory_order_relaxed) != TypedValue) {
            setParameterFloat(ValueParameter, value_.load(std::memory_order_relaxed));
        } else {
            value_.store(typed, std::memory_order_seq_cst);
            wakeUp();
            if (!handOver_.deferredToGui(id)) setName(nameOfType(TypedValue, typed));
        }
    }
}

void Constant::clearOutputs() {
    Gizmol::clearOutputs();
    // Resetting lastWritten_ along with the zeroed output keeps the two in agreement: a nonzero
    // value is written again on the next block, and a value of 0 is skipped because the output
    // already holds it.
    lastWritten_ = 0.0f;
}

void Constant::processSamples(float** inputs, float** outputs, int frames) {
    // The blocks after this one hold the value written here until it changes (parameterChanged
    // wakes the module after storing the value, so a value stored from here on is not missed).
    holdStill();
    const float value = value_.load(std::memory_order_seq_cst);
    float* out = outputs[0];
    // A block in mute or pass-through zeroes the output without us: check that it still holds the value.
    if (sameBits(value, lastWritten_) && sameBits(out[0], value)) {
        keepOutputs();
        return;
    }
    for (int i = 0; i < frames; ++i) out[i] = value;
    lastWritten_ = value;
    // Only blocks that actually wrote are counted, so the count stays still while the output is
    // held.
    ++writeCount_;
}

}  // namespace sarnox
