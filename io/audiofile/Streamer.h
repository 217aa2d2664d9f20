// The streaming thread: reads ahead of files being played and writes files being recorded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/GuiIdleListener.h"
#include "engine/Singleton.h"
#include "engine/SpscRing.h"
#include "engine/StatusTextSlot.h"
#include "io/audiofile/IORequest.h"

namespace sarnox {

class SampleBuffer;
class StreamedAudioFile;

/// Whether a Streamer runs its own thread (the program) or serves its requests
/// only when told (tests that look at the queues).
enum class StreamerThread { Run, Manual };

/// The one background thread that does the disk work of streamed files.
///
/// Requests come two ways: the processing thread pushes them on a lock-free
/// ring (it never waits), every other thread appends them to a queue under the
/// queue mutex. The thread takes a queued request, serves everything the ring
/// holds first (it was handed over earlier), then the request; so the requests
/// of a file are served in the order they were made and its last write before
/// its close.
///
/// Lock order: engine lock, a file's ioMutex, a file's mutex, the queue mutex.
/// The thread reads from disk holding only the file's ioMutex, never the
/// mutex the processing side tries.
class Streamer : public Singleton<Streamer>, public GuiIdleListener {
public:
    /// Starts the thread (or not, for tests). GUI thread.
    explicit Streamer(StreamerThread mode = StreamerThread::Run);
    /// Stops the thread (requestStop) and deletes every file still open.
    /// GUI thread; no block may use the streamer.
    ~Streamer() override;

    /// Opens a file for playing: bufferFrames frames per buffer (at least 1),
    /// readAhead buffers kept ready (at least 1; 1 for a short file), and reads
    /// from 0. Throws AudioFileException from AudioFile::OpenHeader.
    /// GUI thread; allocates.
    StreamedAudioFile* openRead(const std::string& path, int bufferFrames, int readAhead);

    /// Opens a WAV file for recording with a pending block of bufferSize
    /// samples (at least channels). Throws AudioFileException.
    /// GUI thread; allocates.
    StreamedAudioFile* openWrite(const std::string& path, int sampleRate, int bits, int channels, int bufferSize);

    /// The buffer holding the offset, never null: silence when nothing is
    /// ready. Queues the reads that keep the file read ahead: each buffer of
    /// the playing order is asked for once, the next starting where the
    /// returned buffer ends; after a jump (nothing ready or owed holds the
    /// offset) the reads start over after the silence. At the end of the file
    /// only the first read of a top-up goes on from its start.
    /// Processing thread only; does not allocate.
    SampleBuffer* getBuffer(StreamedAudioFile* file, int sampleOffset);

    /// Drops what is ready and reads anew from the offset, at once; reads
    /// asked for before are cancelled (their queued requests find nothing).
    /// GUI thread; takes the file's mutexes.
    void prefill(StreamedAudioFile* file, int sampleOffset);

    /// Hands over the pending write data and queues the close; the thread
    /// deletes the file later, so the caller must not use it after this call.
    /// Once the thread has stopped the file is written and deleted at once.
    /// Processing thread (lock-free) or GUI thread (takes the queue mutex).
    void closeFile(StreamedAudioFile* file);

    /// Shut-down: queues the pending writes and the end of every open file,
    /// wakes the thread and waits until it has served everything. Recordings
    /// are complete files afterwards; their objects stay until closed.
    /// GUI thread, after processing has stopped.
    void requestStop();

    /// TEST ONLY: waits until every request handed over so far has been served
    /// (a Manual streamer serves them here). GUI thread.
    void waitUntilIdle();

    /// TEST ONLY: requests queued and not yet served. GUI thread.
    std::size_t queuedRequestsForTests();
    /// TEST ONLY: the requests queued by other threads than the processing
    /// thread for a file, in order. GUI thread.
    std::vector<IORequest> queuedForTests(const StreamedAudioFile* file);

    /// Shows a write failure the thread reported in the status bar. GUI thread.
    void onGuiIdle() override;

    /// Text of the status message of a failed write.
    static std::string writeFailureText(const std::string& path);

private:
    friend class StreamedAudioFile;
    friend class StreamedSampleBuffer;

    void queue(const IORequest& request);
    void wake();
    void run();
    bool serveOne(std::unique_lock<std::mutex>& held);
    void serve(const IORequest& request);
    void serveReads(StreamedAudioFile* file);
    void serveWrite(StreamedAudioFile* file, float* data, int count);
    void releaseFile(StreamedAudioFile* file);
    bool isOpen(StreamedAudioFile* file);

    std::mutex queueMutex_;
    std::condition_variable condition_;
    std::condition_variable idle_;
    std::deque<IORequest> requests_;
    SpscRing<IORequest, 1024> processingRequests_;
    bool serving_ = false;

    std::mutex filesMutex_;
    std::set<StreamedAudioFile*> files_;

    StatusTextSlot status_;
    std::thread thread_;
    StreamerThread mode_;
    bool stop_ = false;                 // under queueMutex_
    std::atomic<bool> stopped_{false};  // the thread has ended
    bool listening_ = false;
};

}  // namespace sarnox
