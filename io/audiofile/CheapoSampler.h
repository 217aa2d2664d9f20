// The sampler: twelve pooled files, one per pitch class, started and stopped by MIDI notes.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"
#include "io/audiofile/PooledFileSlot.h"
#include "io/mediapool/MediaPoolUser.h"
#include "midi/BlockSlice.h"

namespace sarnox {

/// "com.sarnox.RuvuvevSampler": a note-on of any octave and channel plays the
/// file chosen for its pitch class from frame 0, one frame per sample, at the
/// velocity's gain times "Master Volume", on the output of that class (0 = C
/// to 11 = B); a note-off of the class, or controller 126 for all classes,
/// stops it at the event's sample.
class CheapoSampler : public Gizmol, public MediaPoolUser {
public:
    static constexpr int kPitchClasses = 12;
    enum ParameterId { FirstWaveParameter = 0, ShortcutParameter = 12, MasterVolumeParameter = 13 };

    /// Registers with the media pool and builds the parameters and the twelve
    /// file choices. GUI thread; takes the engine lock.
    CheapoSampler();
    /// Gives back the file uses and leaves the pool's users. GUI thread; takes the engine lock.
    ~CheapoSampler() override;

    /// Channels, every parameter evaluated. GUI thread; takes the engine lock.
    bool init() override;

    /// Evaluates a file choice (on the GUI thread; a change in a block waits
    /// for it) or stores "Master Volume". GUI thread, or the processing thread
    /// for the numbers only.
    void parameterChanged(int id) override;

    /// "Master Volume" in decibels of the current master gain. GUI thread; takes no lock.
    std::string getValueText(const Parameter& parameter) const override;

    /// Cuts the block at the events of the MIDI input. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    /// Renders the twelve voices slice by slice. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// Pool notifications: all twelve choices follow. GUI thread; takes the engine lock.
    void fileLoaded(const std::string& path, const std::string& shortName) override;
    void fileUnloaded(const std::string& path, const std::string& shortName) override;

private:
    struct Voice {
        const float* data = nullptr;
        int frames = 0;
        int position = 0;
        float gain = 0.0f;
        bool playing = false;
    };

    void applyEvent(const MidiEvent& event);

    GuiHandOver handOver_{*this};
    std::array<PooledFileSlot, kPitchClasses> slots_;
    std::array<Voice, kPitchClasses> voices_{};
    std::atomic<float> masterGain_{0.0f};
    BlockSliceList slices_;
};

}  // namespace sarnox
