// The spectral freeze: captures the frames on a trigger or a rising gate and repeats them while the gate is open.
#pragma once

#include <atomic>
#include <vector>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.SpectralFreeze": sample input 0 is the gate, sample input 1
/// the trigger; one magnitude and one frequency stream pass through.
///
/// Each block the gate is open when every sample of the gate input is exactly
/// 1.0 (or "Force Gate" is on) and a trigger comes when any sample of the
/// trigger input is exactly 1.0 or the gate opens. A trigger captures the
/// block's frames of each stream whose "Freeze ..." parameter is on; the
/// captured frames are then output instead of the input while the gate stays
/// open. Closing the gate, or switching the stream's "Freeze ..." off, drops
/// the capture and the input passes again. Unlinked inputs read zeros: the gate
/// stays closed. "Force Gate" is not saved with the layout.
class SpectralFreeze final : public Gizmol {
public:
    enum ParameterId { FreezeFrequenciesParameter = 0, FreezeMagnitudesParameter = 1, ForceGateParameter = 2 };
    enum InputChannel { GateInput = 0, TriggerInput = 1, FrequencyInput = 2, MagnitudeInput = 3 };
    enum OutputChannel { FrequencyOutput = 0, MagnitudeOutput = 1 };

    /// Type id, name prefix "Spectral Freeze", the channels and the three
    /// parameters. GUI thread; takes no lock.
    SpectralFreeze();

    /// Allocates and names the channels, the two captures, applies the
    /// parameters. GUI thread; takes the engine lock.
    bool init() override;

    /// Any id: the two freeze switches (switching one off drops its capture);
    /// id 2 alone: "Force Gate". Processing thread only; does not allocate
    /// (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Whether the gate and trigger inputs are linked (unlinked ones are not read).
    /// GUI thread; caller holds the engine lock.
    void firstInputLinked(std::uint16_t channelId) override;
    /// GUI thread; caller holds the engine lock.
    void lastInputUnlinked(std::uint16_t channelId) override;

    /// Reads the gate and the trigger of the block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    /// Captures, repeats or passes the magnitude frames. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    /// Captures, repeats or passes the frequency frames. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Whether the gate was open in the last block. Processing thread only; does not allocate.
    bool isGateOpen() const { return gate_; }
    /// Whether a capture of the stream is held. Processing thread only; does not allocate.
    bool areFrequenciesFrozen() const { return frequencies_.frozen; }
    bool areMagnitudesFrozen() const { return magnitudes_.frozen; }

private:
    /// One stream's switch, capture and frozen state.
    struct Capture {
        std::atomic<bool> enabled{true};  // the "Freeze ..." switch
        std::atomic<bool> drop{false};    // the switch went off: drop the capture in the next block
        bool frozen = false;              // processing thread
        std::vector<float> frames;        // frames per block * frame length floats, made by init()
    };

    void setSwitch(Capture& capture, int parameterId);
    void run(Capture& capture, float** inputs, float** outputs, int frameLength);

    Capture frequencies_;
    Capture magnitudes_;
    std::atomic<bool> forceGate_{false};
    std::atomic<bool> gateLinked_{false};
    std::atomic<bool> triggerLinked_{false};
    bool trigger_ = false;  // processing thread
    bool gate_ = false;     // processing thread
};

}  // namespace sarnox
