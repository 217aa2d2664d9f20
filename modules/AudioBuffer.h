// The audio buffer: a stereo loop buffer of up to five seconds that passes, captures or plays back.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"
#include "engine/GuiIdleListener.h"
#include "io/audiofile/SoundFileAccess.h"

namespace sarnox {

/// "com.sarnox.AudioBuffer": "Mode" 0 passes the inputs through, 1 captures
/// them block by block into the buffer while passing them through, 2 plays
/// the buffer back in a loop of "Buffer Size" seconds (whole blocks of the
/// five-second buffer). Every output is scaled by "Playback Amplitude", which
/// ramps over a block to each new value. A change of mode restarts at row 0.
///
/// The buffers are allocated once at init; "Buffer Size" only selects how
/// many rows are used.
///
/// Recording: "Recording" on (with a "File") opens a one-channel WAV file of
/// the chosen depth on the GUI thread and arms the module; the next wrap of
/// the buffer (or change of mode) starts one pass of the left channel, the
/// wrap after it ends it. The processing thread only appends rows to a
/// lock-free ring of rows; the GUI thread writes them at idle, closes the file
/// at the end and loads it into the media pool (a pooled path that no module
/// uses is unloaded and loaded again; one in use is kept, with a log line).
/// "Recording" off ends a running pass between blocks. An existing file that
/// is not an audio file is never overwritten.
class AudioBuffer : public Gizmol, public GuiIdleListener {
public:
    enum ParameterId {
        ModeParameter = 0,
        BufferSizeParameter,
        BitDepthParameter,
        FileParameter,
        RecordingParameter,
        PlaybackAmplitudeParameter
    };
    enum Mode { Passthrough = 0, Capture = 1, Playback = 2 };

    /// Seconds the buffer holds at most.
    static constexpr int kSeconds = 5;

    /// Rows the recording ring holds between two GUI idles.
    static constexpr int kRecordRows = 128;

    /// Type id, name prefix, 2 inputs, 2 outputs, the parameters; joins the
    /// GUI idle broadcast. GUI thread; takes the engine lock.
    AudioBuffer();
    /// Finishes a recording (the file is written and pooled), leaves the idle
    /// broadcast. GUI thread; takes the engine lock.
    ~AudioBuffer() override;

    /// Allocates the channels and the buffers (N = whole blocks in five
    /// seconds), applies the parameters; the output fades in over the first
    /// block. GUI thread; takes the engine lock; allocates.
    bool init() override;

    /// Takes mode, rows in use and bit depth; "File" enables "Recording";
    /// "Recording" arms (GUI thread: opens the file) or ends a recording.
    /// On the processing thread arming waits for the GUI thread.
    /// GUI thread; takes the engine lock.
    void parameterChanged(int id) override;

    /// Opens the editor; "Recording" is disabled while "File" is empty. GUI thread; takes the engine lock.
    void createGui() override;

    /// Writes the rows recorded so far; at the end of a pass closes the file
    /// and pools it. GUI thread; takes the engine lock.
    void onGuiIdle() override;

    /// True while a pass is being recorded (processing side). Tests between blocks.
    bool recordingPass() const { return recording_; }
    /// True while a file waits for or takes a pass. GUI thread.
    bool recordFileOpen() const { return recordFile_ != nullptr; }
    /// Errors of the last write (0 when none). GUI thread.
    int writeErrors() const { return writeErrors_; }
    /// Rows lost because the GUI thread fell behind. Any thread; lock-free.
    int droppedRows() const { return droppedRows_.load(std::memory_order_relaxed); }

    /// The decibel text of "Playback Amplitude". GUI thread; takes no lock.
    std::string getValueText(const Parameter& parameter) const override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Rows of the whole buffer (N) and rows in use. Any thread; lock-free.
    int totalBlocks() const { return totalBlocks_; }
    int bufferBlocks() const { return bufferBlocks_.load(std::memory_order_relaxed); }
    /// 16, 24 or 32. Any thread; lock-free.
    int bitDepth() const { return bitDepth_.load(std::memory_order_relaxed); }
    /// The row the next block uses. Processing thread, or tests between blocks.
    int blockIndex() const { return blockIndex_; }
    /// Row r of a channel (0 left, 1 right). Tests between blocks.
    const float* row(int channel, int r) const;

private:
    void armRecording();
    void stopRecording();
    void finishRecording();
    void drainRecordRing();

    int blockSize_ = 0;
    int totalBlocks_ = 0;
    std::vector<float> left_;
    std::vector<float> right_;
    std::atomic<int> mode_{0};
    std::atomic<int> bufferBlocks_{0};
    std::atomic<int> bitDepth_{16};
    std::atomic<float> amplitude_{0.0f};
    int previousMode_ = 3;
    int blockIndex_ = 0;
    float current_ = 0.0f;

    // Recording: the GUI thread owns the file; the processing thread owns recording_ and the ring's head.
    std::unique_ptr<SoundFileWriter> recordFile_;
    std::string recordPath_;
    bool passBegun_ = false;  // set by the GUI when it sees rows; an armed file without rows is discarded
    int writeErrors_ = 0;
    std::atomic<bool> armed_{false};
    bool recording_ = false;
    std::atomic<bool> finished_{false};
    std::vector<float> recordRows_;
    std::atomic<std::uint64_t> recordHead_{0};
    std::atomic<std::uint64_t> recordTail_{0};
    std::atomic<int> droppedRows_{0};
    GuiHandOver handOver_{*this};
};

}  // namespace sarnox
