// The MIDI splitter: spreads one MIDI input over sixteen outputs by channel or by program change.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.MidiSplitter": one MIDI input, sixteen MIDI outputs, parameter
/// 0 "Split By" ("Channel", "Patch").
///
/// By channel, every event goes to the output of the low nibble of its status
/// (system messages too: the clock 0xF8 goes to output 8). By patch, every
/// event goes to the current output, except a program change to 0 to 15: it
/// puts "all sound off" (controller 120) and "all notes off" (controller 123)
/// at offset 0 on the current output and makes its number the current output.
class MidiSplitter : public Gizmol {
public:
    static constexpr int outputCount = 16;
    enum ParameterId { SplitByParameter = 0 };
    enum class SplitMode : int { Channel = 0, Patch = 1 };

    /// Type id, name prefix, channels, "Split By". GUI thread; takes no lock.
    MidiSplitter();

    /// Allocates the channels, current output 0, applies the parameters.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Takes "Split By" (the current output stays).
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Routes the events of MIDI input 0. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// The output events go to in patch mode (0 to 15). Any thread; lock-free.
    int currentOutput() const { return current_.load(std::memory_order_relaxed); }
    SplitMode splitMode() const { return mode_.load(std::memory_order_relaxed); }

private:
    std::atomic<SplitMode> mode_{SplitMode::Channel};
    std::atomic<int> current_{0};
};

}  // namespace sarnox
