// The constant module: a typed value or one of twelve engine and mathematical constants on every sample.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"

namespace sarnox {

/// "com.sarnox.Constant": no inputs, one output that holds a value on every
/// sample. "Value Type" picks the value typed in "Value" or a constant (sample
/// rate, Nyquist, π, ...); choosing a type names the module after it. While a
/// constant type is chosen, "Value" follows it and cannot be typed over.
///
/// The output is written only when it does not hold the value already: when
/// the value changed, after processing stopped, and after a block in mute or
/// pass-through left zeros in it. While the output holds the value its blocks
/// are skipped (Gizmol::holdStill) until the value or the mode changes.
class Constant : public Gizmol {
public:
    enum ParameterId { ValueTypeParameter = 0, ValueParameter = 1 };
    enum ValueType {
        TypedValue = 0, SampleRate, InverseSampleRate, Nyquist, BufferSize, InverseBufferSize,
        Pi, HalfPi, QuarterPi, TwoPi, TwelfthRootOfTwo, InverseTwelfthRootOfTwo, E
    };
    static constexpr int valueTypeCount = 13;

    /// Type id, name prefix, 1 sample output, the parameters "Value Type" and "Value".
    /// GUI thread; takes the engine lock.
    Constant();

    /// Allocates the channels and applies the parameters (without renaming).
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// -1: takes the type and its value; 0: the same and names the module after
    /// the type; 1: a typed value is taken (and names the module), over a
    /// constant type it is set back. On the processing thread only the numbers
    /// are taken; the renaming follows on the GUI thread (GuiHandOver).
    /// Any thread; takes the engine lock on the GUI thread only (to rename).
    void parameterChanged(int id) override;

    /// Zeroes the output; the next block writes the value again.
    /// GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// Writes the value when the output does not hold it. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    /// The output holds one value on every sample of a block. Processing thread only; does not allocate.
    bool isSampleOutputConstant(std::uint16_t) const override { return true; }
    /// Its block depends on its inputs, state and parameters alone. Any thread; lock-free.
    bool runsInAnyOrder() const override { return true; }
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The value the output holds from the next block. Any thread; lock-free.
    float getValue() const { return value_.load(std::memory_order_relaxed); }
    /// The value type. Any thread; lock-free.
    int getValueType() const { return type_.load(std::memory_order_relaxed); }
    /// How many blocks wrote the output (a measure of the skipped writes).
    /// Processing thread only; does not allocate.
    long getWriteCount() const { return writeCount_; }

    /// The value of a type (type 0 gives typedValue) and the name the module takes for it.
    /// GUI thread; takes no lock.
    static float valueOfType(int type, float typedValue);
    static std::string nameOfType(int type, float typedValue);

private:
    std::atomic<int> type_{TypedValue};
    std::atomic<float> value_{0.0f};
    float lastWritten_ = 0.0f;
    long writeCount_ = 0;
    GuiHandOver handOver_{*this};
};

}  // namespace sarnox
