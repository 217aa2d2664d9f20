// The audio file output module: records its sample inputs to a WAV file through the streaming thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ClockListener.h"
#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"

namespace sarnox {

class StreamedAudioFile;

/// "com.sarnox.AudioFileOutput_<n>": n sample inputs, no outputs. A clock
/// listener: every tick it pulls its inputs, and while recording interleaves
/// them (clipped to -1..1 unless the file holds floats) and hands them to the
/// file, which the Streamer writes on its own thread. "Recording" opens the
/// "File" (16-bit, 24-bit or float WAV after "Bit depth"); its stop is served
/// by the next tick, or at once while processing is stopped.
///
/// The file and the recording flag change on the GUI thread under the engine
/// lock and are read by the tick, which runs inside a block.
class AudioFileOutput : public Gizmol, public ClockListener {
public:
    enum ParameterId { BitDepthParameter = 0, FileParameter = 1, RecordingParameter = 2 };

    /// Type id "com.sarnox.AudioFileOutput_<channels>". GUI thread; takes no lock.
    explicit AudioFileOutput(int channels);
    /// Leaves the clock and closes an open file through the Streamer.
    /// GUI thread; takes the engine lock.
    ~AudioFileOutput() override;

    /// Channels, parameters, the interleave buffer; joins the clock. GUI thread; takes the engine lock.
    bool init() override;
    /// Its tick pulls its inputs into its own rows. GUI thread; takes no lock.
    bool writesOwnSampleInputs() const override { return true; }
    /// "Bit depth" sets the depth of the next recording; "Recording" starts or
    /// stops (on the processing thread the reaction waits for the GUI thread).
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Closes a file still open, then opens "File" for writing; a failure is
    /// shown in a message box. GUI thread; takes the engine lock.
    virtual void startRecording();
    /// Asks the next tick to close the file; while processing is stopped the
    /// file is closed at once. GUI thread; takes the engine lock.
    virtual void stopRecording();

    /// Pulls the inputs and hands a recording block to the file.
    /// Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override;

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Bits of the next recording: 16, 24 or 32. GUI thread.
    int getBits() const { return bits_; }
    /// True while a file is open and written. Any thread; lock-free.
    bool isRecording() const { return recording_; }

    /// The message shown when "File" names a file that is not an audio file.
    static std::string notAudioText(const std::string& path);

private:
    void closeLocked();

    GuiHandOver handOver_{*this};
    StreamedAudioFile* file_ = nullptr;
    int bits_ = 16;
    bool stopRequest_ = false;
    std::vector<float> interleave_;
    bool recording_ = false;
    bool listening_ = false;
};

}  // namespace sarnox
