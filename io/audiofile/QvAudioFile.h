// An audio file held whole in memory, one float array per channel, for the media pool and the modules that play it.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/audiofile/SoundFileAccess.h"

namespace sarnox {

/// One audio file read whole into memory (or written frame by frame).
///
/// What players rely on once loaded: channelCount() arrays, each of
/// frameCount() + guardFrames floats, 16-byte aligned. Channel c's array
/// holds frame f at index f, integer formats scaled to -1..1 and float files
/// as stored; indexes frameCount() to frameCount() + 6 repeat the file from
/// its start (frame 0, 1, ..., wrapping again within a file shorter than
/// that), so an interpolating reader may look seven frames past the end
/// without a bounds test. Frames the file did not deliver (a file shorter
/// than its header says) are silence. The markers are the loop points: after
/// a load, 0 and the last frame read.
///
/// Threads: opened, loaded and written on the GUI thread (a capture writes
/// its frames from the processing thread, see writeFrames). Once pooled, the
/// arrays, counts and markers are read without a lock by the processing
/// thread; the pool never frees a file a module uses.
class QvAudioFile {
public:
    /// Floats each channel array holds past its last frame.
    static constexpr int guardFrames = 7;
    /// Frames read per library call while loading.
    static constexpr std::int64_t chunkFrames = 32768;
    /// Files of more than this many chunks (from 196608 frames on) show a progress dialog.
    static constexpr std::int64_t chunksWithoutProgress = 5;

    /// Stores the path; nothing is opened, loaded or marked. GUI thread; takes no lock.
    explicit QvAudioFile(const std::string& path);

    /// Closes the handle if open (a written file takes its name then) and
    /// frees the channel data. GUI thread; takes no lock.
    virtual ~QvAudioFile();
    QvAudioFile(const QvAudioFile&) = delete;
    QvAudioFile& operator=(const QvAudioFile&) = delete;

    /// Adds a marker; false when two exist already, when frame is outside 0 to
    /// frameCount() - 1, or when it is a marker already. Markers stay sorted.
    /// GUI thread; caller holds the engine lock when a module plays the file.
    virtual bool addMarker(int frame);

    /// Removes every marker at that frame. GUI thread; caller holds the engine
    /// lock when a module plays the file.
    virtual void removeMarker(int frame);

    /// Opens the file for reading; logs a dashed line, the library's header
    /// report and another dashed line. False when nothing exists at the path
    /// (nothing logged) or the library cannot read it as audio: a pipe, device
    /// or folder, an unknown format, a file of no frame, a header claiming more
    /// frames than the file's size can hold (the failure is logged).
    /// GUI thread; takes no lock.
    bool OpenHeader();

    /// Reads the open file whole into memory and closes it: 0 when loaded,
    /// 1 when the user cancelled the progress dialog (or nothing is open), 2
    /// when the file is too large to hold (nothing is kept then).
    /// GUI thread; takes no lock; allocates.
    int load();

    /// The reading step of load: frames read, or -1 when cancelled or when the
    /// channel data cannot be held. GUI thread; takes no lock; allocates.
    int readIntoRam();

    /// Opens the path for writing a WAV file (24 bits -> 24-bit PCM, 32 ->
    /// 32-bit float, anything else -> 16-bit PCM). The frames go to a
    /// temporary file that takes the path's name on close(). False when the
    /// file cannot be created. GUI thread; takes no lock.
    bool openWrite(int sampleRate, int bits, int channels);

    /// Appends interleaved frames (each frame all channels in order) to a file
    /// opened for writing; answers the frames written (0 when not open for
    /// writing). The thread that owns the capture; does not allocate.
    std::int64_t writeFrames(const float* interleaved, std::int64_t frames);

    /// Closes the library handle; a written file takes its name. GUI thread; takes no lock.
    void close();

    /// Bits per sample of the file's format (0 for a subtype without a fixed width). Any thread; lock-free.
    int bitWidth() const;

    /// Channel c's array (see the class comment); null before a load or outside
    /// 0 to channelCount() - 1. Any thread; lock-free.
    float* channelData(int channel);
    const float* channelData(int channel) const;

    /// Frames of the file as its header gives them. Any thread; lock-free.
    std::int64_t frameCount() const { return info_.frames; }
    int channelCount() const { return info_.channels; }
    int sampleRate() const { return info_.samplerate; }
    /// The library's file information (frames, rate, channels, format, sections, seekable).
    const SF_INFO& fileInfo() const { return info_; }
    const std::string& getPath() const { return path_; }
    const std::vector<int>& getMarkers() const { return markers_; }
    bool isOpen() const { return readHandle_ != nullptr || writer_.handle() != nullptr; }

    /// Largest channel data load accepts, in bytes; by default the machine's
    /// physical memory. A header asking for more is refused before anything is
    /// allocated. GUI thread; takes no lock.
    void setLoadByteLimit(std::uint64_t bytes) { loadByteLimit_ = bytes; }
    static std::uint64_t defaultLoadByteLimit();

private:
    bool allocateChannels();
    void freeChannels();
    void fillGuardFrames();
    void closeReading();

    std::string path_;
    std::vector<int> markers_;
    float** channels_ = nullptr;
    int allocatedChannels_ = 0;
    SNDFILE* readHandle_ = nullptr;
    SoundFileWriter writer_;
    SF_INFO info_{};
    std::uint64_t loadByteLimit_;
    bool tooLarge_ = false;  // the last readIntoRam could not hold the file
};

}  // namespace sarnox
