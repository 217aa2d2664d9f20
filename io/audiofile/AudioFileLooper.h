// The audio file looper: a pooled file looped forwards or backwards, optionally one bar per loop.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"
#include "io/audiofile/PooledFileSlot.h"
#include "io/mediapool/MediaPoolUser.h"

namespace sarnox {

class QvAudioFile;

/// "com.sarnox.AudioFileLooper": loops the chosen pooled file between its two
/// markers (after a load the whole file) at "Speed" frames per sample,
/// corrected for the file's sample rate, forwards for a positive speed and
/// backwards otherwise; "Amplitude" ramps over each block. Following a tempo
/// source, the loop lasts one bar of four beats, restarts on the bar line and
/// runs only while the transport plays. A newly chosen file continues at the
/// same phase of its loop.
class AudioFileLooper : public Gizmol, public MediaPoolUser {
public:
    enum ParameterId {
        AudioFileParameter = 0,
        ShortcutParameter = 1,
        SpeedParameter = 2,
        AmplitudeParameter = 3,
        InterpolationParameter = 4
    };

    /// Registers with the media pool and builds the parameters and the file choices.
    /// GUI thread; takes the engine lock.
    AudioFileLooper();
    /// Gives back the file uses and leaves the pool's users. GUI thread; takes the engine lock.
    ~AudioFileLooper() override;

    /// Channels, every parameter evaluated, amplitude from 0. GUI thread; takes the engine lock.
    bool init() override;

    /// Evaluates the file choice (on the GUI thread; a change in a block waits
    /// for it), stores speed (not while following a tempo source, except for
    /// -1) and interpolation. GUI thread, or the processing thread for the numbers only.
    void parameterChanged(int id) override;

    /// "Amplitude" in decibels; the engine's text for the others. GUI thread; takes no lock.
    std::string getValueText(const Parameter& parameter) const override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Pool notifications: the file choices follow. GUI thread; takes the engine lock.
    void fileLoaded(const std::string& path, const std::string& shortName) override;
    void fileUnloaded(const std::string& path, const std::string& shortName) override;

    /// The file chosen and not yet taken by the processing side, or null. Any thread; lock-free.
    virtual QvAudioFile* pendingFile() const { return slot_.pending(); }

    /// Loop position in frames and phase (position / loop end). Processing thread; lock-free.
    float getPosition() const { return position_; }
    float getPhase() const { return phase_; }

private:
    void takeFile();

    GuiHandOver handOver_{*this};
    PooledFileSlot slot_;
    std::atomic<int> interpolation_{5};
    std::atomic<float> speed_{1.0f};
    // Processing side.
    const float* channel0_ = nullptr;
    const float* channel1_ = nullptr;
    int loopStart_ = 0;
    int loopEnd_ = 0;
    float inverseLoopEnd_ = 0.0f;
    float rateRatio_ = 1.0f;
    float position_ = 0.0f;
    float phase_ = 0.0f;
    float amplitude_ = 0.0f;
};

}  // namespace sarnox
