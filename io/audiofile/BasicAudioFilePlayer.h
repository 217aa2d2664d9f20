// The basic audio file player: a pooled file read at positions given sample by sample, gated and scaled.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"
#include "io/audiofile/PooledFileSlot.h"
#include "io/mediapool/MediaPoolUser.h"

namespace sarnox {

/// "com.sarnox.BasicAudioFilePlayer": inputs trigger, gate, position (frames
/// of the file) and amplitude; outputs left, right, the file's frame count and
/// its sample rate. A trigger whose nearest integer is 1 arms the player; a
/// gate whose nearest integer is 0 disarms and silences it; while armed it
/// reads the chosen pooled file at the position with the chosen interpolation.
class BasicAudioFilePlayer : public Gizmol, public MediaPoolUser {
public:
    enum ParameterId { WaveFileParameter = 0, ShortcutParameter = 1, InterpolationParameter = 2 };

    /// Registers with the media pool and builds the parameters and the file choices.
    /// GUI thread; takes the engine lock.
    BasicAudioFilePlayer();
    /// Gives back the file uses and leaves the pool's users. GUI thread; takes the engine lock.
    ~BasicAudioFilePlayer() override;

    /// Channels, their long names, every parameter evaluated. GUI thread; takes the engine lock.
    bool init() override;

    /// Evaluates the file choice (on the GUI thread; a change in a block waits
    /// for it) and stores the interpolation kind. GUI thread, or the processing
    /// thread for the numbers only; does not allocate there.
    void parameterChanged(int id) override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Pool notifications: the file choices follow. GUI thread; takes the engine lock.
    void fileLoaded(const std::string& path, const std::string& shortName) override;
    void fileUnloaded(const std::string& path, const std::string& shortName) override;

    /// Whether a trigger armed the player and no gate closed since. Processing thread; lock-free.
    bool isArmed() const { return armed_; }

private:
    void takeFile();

    GuiHandOver handOver_{*this};
    PooledFileSlot slot_;
    std::atomic<int> interpolation_{5};
    // Shown while no file is chosen: set on the GUI thread when a choice finds
    // nothing, on the processing thread when a file is taken.
    std::atomic<int> shownFrames_{0};
    std::atomic<int> shownRate_{0};
    // Processing side.
    const float* left_ = nullptr;
    const float* right_ = nullptr;
    int frames_ = 0;
    bool armed_ = false;
};

}  // namespace sarnox
