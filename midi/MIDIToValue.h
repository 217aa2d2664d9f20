// MIDI to value: one controller, or the notes of one channel, as a smoothed control signal from 0 to 1.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.MIDIToValue": one MIDI input, one sample output. Control
/// changes of the chosen controller (value / 127), or in notes mode the note
/// numbers of note-ons (note / 127), on the chosen channel set the target the
/// output approaches by a one-pole smoother. With "Learn" on, the next control
/// change or note-on chooses the controller (or notes mode) and the channel,
/// and learning switches itself off.
class MIDIToValue : public Gizmol {
public:
    enum ParameterId {
        ControllerParameter = 0,
        UseNotesParameter = 1,
        ChannelParameter = 2,
        SmoothingParameter = 3,
        LearnParameter = 4,
    };

    /// The shortest smoothing time used, whatever a link or a layout sets.
    static constexpr float kMinSmoothingMs = 1.0f;

    /// Type id, name prefix, channels and the five parameters. GUI thread; takes the engine lock.
    MIDIToValue();

    /// Allocates the channels, names the output, reads every parameter and
    /// starts target and output at 0. GUI thread; takes the engine lock.
    bool init() override;

    /// Reads the changed setting. Leaving notes mode sets the target to 0;
    /// the smoothing time recomputes the coefficient.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Learns from the events when asked, and collects this block's targets.
    /// Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    /// Smooths toward the targets. Each target takes over from the offset of
    /// the event before it (from sample 0 for the block's first event).
    /// Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// The smoothing coefficient per sample. Any thread; lock-free.
    float getCoefficient() const { return coefficient_.load(std::memory_order_relaxed); }
    /// The value the output moves toward. Processing thread only; does not allocate.
    float getTarget() const { return target_; }

    /// The coefficient for a smoothing time at a sample rate: 1 % of the
    /// distance left after the smoothing time. Any thread; lock-free.
    static float coefficientFor(float smoothingMs, float sampleRateHz);

private:
    struct PendingTarget {
        float value;
        std::int32_t offset;
    };

    void learnFrom(int kind, int channel, int data1);
    void addPendingTarget(float value, std::int32_t offset);

    std::atomic<std::int32_t> controller_{0};
    std::atomic<std::int32_t> channel_{0};
    std::atomic<bool> learning_{false};
    std::atomic<bool> notesMode_{false};
    std::atomic<float> coefficient_{0.0f};
    std::atomic<bool> targetReset_{false};  ///< notes mode left: the target drops to 0 at the next block

    std::vector<PendingTarget> pending_;  ///< reserved for a full MIDI list; never grows in a block
    float target_ = 0.0f;
    float current_ = 0.0f;
};

}  // namespace sarnox
