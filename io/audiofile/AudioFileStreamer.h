// The audio file streamer module: plays a file straight from disk through the streaming thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"

namespace sarnox {

class SampleBuffer;
class StreamedAudioFile;

/// "com.sarnox.AudioFileStreamer": ten sample outputs, one per file channel
/// (further channels are read and dropped). "Audio File" opens the file
/// through the Streamer and enables "Playing"; every start plays from the
/// beginning; at the end of the file the module falls silent and the GUI
/// thread turns "Playing" off. "Amplitude" is a gain up to +10 dB, ramped
/// over a block.
///
/// Threads: the GUI thread opens and reads ahead outside the module's mutex
/// and swaps the file in under it; the processing side only tries the mutex
/// and plays silence for a block it cannot have it. Reactions that reach the
/// processing thread through parameter links wait for the GUI thread.
class AudioFileStreamer : public Gizmol {
public:
    enum ParameterId { AudioFileParameter = 0, AmplitudeParameter = 1, PlayingParameter = 2 };
    static constexpr int outputCount = 10;

    /// GUI thread; takes no lock.
    AudioFileStreamer();
    /// Closes the file through the Streamer. GUI thread; takes the engine lock.
    ~AudioFileStreamer() override;

    /// Channels, parameters; the amplitude ramps up from 0. GUI thread; takes the engine lock.
    bool init() override;
    /// See the class comment. Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;
    /// "Amplitude" in decibels. GUI thread; takes no lock.
    std::string getValueText(const Parameter& parameter) const override;

    /// Plays the file's samples onto the outputs. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Whether the file is playing. Any thread; takes the module's mutex.
    bool isPlaying();
    /// The file's channel count (0 without a file). Any thread; takes the module's mutex.
    int fileChannels();

private:
    // Replayed on the GUI thread when the end of the file was reached.
    static constexpr int kEndReached = 50;

    void openFile(int id);
    void restart();

    GuiHandOver handOver_{*this};
    std::atomic<float> target_{0.0f};
    std::atomic<bool> jump_{false};  // "Amplitude" changed: no ramp toward it
    float current_ = 0.0f;           // processing side
    std::mutex mutex_;      // file, buffer, position, playing, channels
    StreamedAudioFile* file_ = nullptr;
    SampleBuffer* buffer_ = nullptr;
    int position_ = 0;
    int channels_ = 0;
    std::int64_t fileSamples_ = 0;
    bool playing_ = false;
};

}  // namespace sarnox
