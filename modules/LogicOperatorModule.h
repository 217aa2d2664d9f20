// The base of the four logic modules: the "Operator" choice of the twelve comparisons and logic operators.
#pragma once

#include <atomic>
#include <initializer_list>

#include "engine/Gizmol.h"

namespace sarnox {

/// What BinaryLogicOperator, LogicGate, FrequencyLogicGate and
/// MagnitudeLogicGate share: the parameter "Operator" (choices translated,
/// linkable) and the operator index copied from it. They do not rename
/// themselves when the operator changes.
class LogicOperatorModule : public Gizmol {
public:
    enum ParameterId { OperatorParameter = 0 };

    /// -1 or 0: takes the operator, held to the table.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// The operator in use. Any thread; lock-free.
    int getOperator() const { return operator_.load(std::memory_order_relaxed); }

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

protected:
    /// The parameter "Operator" with its choice list. GUI thread; takes the engine lock.
    LogicOperatorModule();

    /// Allocates the channels, gives the inputs and outputs their long names
    /// (translated; in channel-id order) and applies the parameter.
    /// GUI thread; takes the engine lock.
    bool initWithNames(std::initializer_list<const char*> inputNames, std::initializer_list<const char*> outputNames);

    std::atomic<int> operator_{0};
};

}  // namespace sarnox
