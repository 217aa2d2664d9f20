// An audio file opened through the audio-file library for streaming: reading ahead or recording.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

#include "io/audiofile/SoundFileAccess.h"

namespace sarnox {

class SampleBuffer;

/// One file opened either for reading or for writing, for the streaming
/// thread. Samples are 32-bit floats, interleaved frame by frame; a sample
/// offset counts interleaved samples from the start of the file (frame ×
/// channels + channel), and the library seeks by frame (offset / channels).
///
/// The class is abstract: how buffers are handed out, written and refilled is
/// the streaming thread's business (its file class derives from this one and
/// uses the protected library calls below). A file written here is written
/// under a temporary name and takes its own name when it is closed.
class AudioFile {
public:
    /// Creates a WAV file for writing: 24 bits -> 24-bit PCM, 32 -> 32-bit
    /// float, anything else -> 16-bit PCM; integer formats clip beyond full
    /// scale. bufferSize (samples) sizes the pending write buffer. Throws
    /// AudioFileException "Can not open file for writing : <path>".
    /// GUI thread; takes no lock; allocates.
    AudioFile(const std::string& path, int sampleRate, int bits, int channels, int bufferSize);

    /// Closes the library handle; a written file gets its header completed
    /// and takes its name. GUI thread or the streaming thread; takes no lock.
    virtual ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    /// Samples one buffer of this file holds (frames × channels once opened
    /// for reading; as given for writing). Any thread; lock-free.
    virtual int getBufferSize() const { return bufferSize_; }

    /// The buffer that holds the sample offset. Defined by the streamed file.
    virtual SampleBuffer* getBuffer(int sampleOffset) = 0;
    /// Appends interleaved samples. Defined by the streamed file.
    virtual void write(const float* samples, int count) = 0;
    /// Restarts reading at a sample offset. Defined by the streamed file.
    virtual void seek(int sampleOffset) = 0;

    /// Opens the path given at construction for reading: fills the file
    /// information, turns the buffer size from frames into samples and logs
    /// the header lines. Throws AudioFileException "File not found : <path>"
    /// when nothing is there, "Can not open file header : <path>" when the
    /// library cannot read it as audio (pipes, devices and files of no frame
    /// included). GUI thread or the streaming thread; takes no lock.
    void OpenHeader();

    /// Bits per sample of the file's format (0 for a subtype without a fixed
    /// width). Any thread; lock-free.
    int bitWidth() const;

    const std::string& getPath() const { return path_; }
    bool isForReading() const { return forReading_; }
    /// The library's file information (frames, rate, channels, format, sections, seekable).
    const SF_INFO& fileInfo() const { return info_; }

protected:
    /// A file to be opened for reading by OpenHeader; bufferFrames is in
    /// frames. GUI thread or the streaming thread; takes no lock.
    AudioFile(const std::string& path, int bufferFrames);

    /// Library calls for the streaming thread. Reading and seeking on a file
    /// opened for reading, writing on one opened for writing; each answers 0
    /// (or false) when the file is not open that way.
    std::int64_t readSamples(float* samples, std::int64_t count);
    std::int64_t writeSamples(const float* samples, std::int64_t count);
    bool seekFrame(std::int64_t frame);
    /// Closes the library handle early (a written file gets its header and its
    /// name); the object stays, reads and writes answer 0 from then on.
    void closeHandle();

private:
    SNDFILE* handle_ = nullptr;  // reading only; a written file's handle lives in writer_
    SoundFileWriter writer_;
    SF_INFO info_{};
    std::string path_;
    int bufferSize_ = 0;
    bool forReading_ = false;
};

}  // namespace sarnox
