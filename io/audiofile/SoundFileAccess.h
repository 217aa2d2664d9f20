// Opening files through the audio-file library safely: regular files only for reading, a temporary name for writing.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

namespace sarnox {

/// Why openSoundFileForReading gave no handle.
enum class SoundFileRefusal {
    None,        ///< opened
    Missing,     ///< nothing exists at the path
    NotRegular,  ///< a folder, device, pipe or socket, or a file that cannot be opened
    NotAudio,    ///< the library does not read it as audio
    Empty,       ///< the library reads it, but it holds no frame or no channel
    Overstated,  ///< its header claims more frames than a file of its size can hold
};

/// Frames coded audio may pack into one byte of its file at most (a FLAC
/// block of 65535 frames of silence takes a dozen bytes).
constexpr std::int64_t codedFramesPerByte = 8192;

/// The most frames a file of fileBytes bytes can hold in the format: its size
/// over the frame size for samples of a fixed width stored as they are
/// (PCM, float, mu-law, A-law outside FLAC, Ogg and MPEG files), its size
/// times codedFramesPerByte for anything coded. Any thread; lock-free.
std::int64_t maxFramesForFileSize(int format, int channels, std::int64_t fileBytes);

/// Opens a file for reading through the library. The file is opened without
/// blocking and checked to be a regular file on the open descriptor before
/// the library sees it, so a pipe or device never stalls the caller; a file
/// the library reports with no channel or no frame is refused as Empty, one
/// whose header claims more frames than its size can hold (maxFramesForFileSize)
/// as Overstated.
/// Fills info; null and the reason on failure. GUI thread (or the streaming thread).
SNDFILE* openSoundFileForReading(const std::string& path, SF_INFO& info, SoundFileRefusal& refusal);

/// A file being written through the library under a temporary name in its
/// target's folder; `commit` closes it and renames it over the target, so
/// that no half-written file ever stands under the target's name. Destroying
/// it uncommitted closes and removes the temporary file. One object, one file,
/// one thread at a time.
class SoundFileWriter {
public:
    SoundFileWriter() = default;
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    /// Creates the temporary file and opens it with the library for the
    /// format, rate and channels in info; integer formats clip samples
    /// beyond full scale. False (and nothing left on disk)
    /// when the folder is not writable or the library refuses the format.
    bool open(const std::string& targetPath, SF_INFO& info);

    /// The open handle, or null.
    SNDFILE* handle() const { return handle_; }

    /// Closes the library handle (completing the header) and renames the file
    /// over the target. False when there was nothing open or the rename failed
    /// (the temporary file is removed then).
    bool commit();

    /// Closes and removes the temporary file; the target is untouched.
    void discard();

private:
    SNDFILE* handle_ = nullptr;
    int fd_ = -1;  // the temporary file's descriptor, closed after the handle
    std::string targetPath_;
    std::string temporaryPath_;
};

}  // namespace sarnox
