// An audio file played or recorded through the streaming thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/SpscRing.h"
#include "io/audiofile/AudioFile.h"
#include "io/audiofile/StreamedSampleBuffer.h"

namespace sarnox {

class Streamer;

/// A file opened through the Streamer. For reading it keeps a queue of ready
/// buffers (read ahead, in file order) and a queue of spare ones; for writing
/// it fills one of a few fixed write blocks and hands full blocks to the
/// thread. Everything the processing thread needs is made at open: read-ahead
/// + 1 buffers and a reserve of silence, or the write blocks, so that the
/// processing side never allocates; the thread may add spare buffers later, up
/// to a fixed number.
///
/// Made by Streamer::openRead / openWrite and deleted by the streaming thread
/// after Streamer::closeFile.
class StreamedAudioFile : public AudioFile {
public:
    /// Write blocks of a file opened for writing.
    static constexpr int writeBlockCount = 8;

    ~StreamedAudioFile() override;

    /// The buffer holding the sample offset (Streamer::getBuffer).
    /// Processing thread only; does not allocate.
    SampleBuffer* getBuffer(int sampleOffset) override;

    /// Appends interleaved samples to the pending write block; a full block is
    /// handed to the thread and the next one taken. Samples that find no free
    /// block (the disk is too slow) are dropped and counted.
    /// Processing thread only; does not allocate.
    void write(const float* samples, int count) override;

    /// Drops what is ready and reads anew from the offset (Streamer::prefill).
    /// GUI thread; takes the file's mutex.
    void seek(int sampleOffset) override;

    /// Buffers kept read ahead. Any thread; lock-free.
    int getReadAhead() const { return readAhead_; }
    /// True when the whole file fits in one buffer (frames below the capacity in samples).
    bool isShort() const { return short_; }
    /// Samples of the whole file (frames × channels). Any thread; lock-free.
    std::int64_t sampleCount() const { return static_cast<std::int64_t>(fileInfo().frames) * fileInfo().channels; }
    /// Samples dropped for want of a free write block. Any thread; lock-free.
    std::uint64_t droppedSamples() const { return dropped_.load(std::memory_order_relaxed); }

    /// TEST ONLY: offsets of the ready buffers, front first, and the number of
    /// spares. GUI thread; takes the file's mutex.
    std::vector<int> readyOffsetsForTests();
    int freeCountForTests();

private:
    friend class Streamer;
    friend class StreamedSampleBuffer;

    /// A queue of fixed capacity (no allocation once made).
    template <typename T>
    class FixedQueue {
    public:
        void reserve(std::size_t capacity) { slots_.assign(capacity, T()); }
        bool empty() const { return size_ == 0; }
        std::size_t size() const { return size_; }
        void clear() { head_ = size_ = 0; }
        bool push(T value) {
            if (size_ == slots_.size()) return false;
            slots_[(head_ + size_) % slots_.size()] = value;
            ++size_;
            return true;
        }
        T pop() {
            if (size_ == 0) return T();
            T value = slots_[head_];
            head_ = (head_ + 1) % slots_.size();
            --size_;
            return value;
        }
        T front() const { return slots_[head_]; }
        T back() const { return slots_[(head_ + size_ - 1) % slots_.size()]; }
        T at(std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }

    private:
        std::vector<T> slots_;
        std::size_t head_ = 0;
        std::size_t size_ = 0;
    };
    using BufferQueue = FixedQueue<StreamedSampleBuffer*>;

    StreamedAudioFile(Streamer& streamer, const std::string& path, int bufferFrames);
    StreamedAudioFile(Streamer& streamer, const std::string& path, int sampleRate, int bits, int channels,
                      int bufferSize);

    // Reading: called with mutex_ held.
    void makeReadBuffers(int readAhead);
    StreamedSampleBuffer* takeFreeBuffer(bool mayAllocate);
    void placeReleased(StreamedSampleBuffer* buffer);
    void collectReturned();
    StreamedSampleBuffer* silentBuffer(int sampleOffset);
    // The reserve, always silent; the processing side alone hands it out.
    StreamedSampleBuffer* reserveSilence(int sampleOffset);
    // Where a read asked for at endOffset starts: past the end of the file the
    // reads go on from the start, except for a short file, which holds all it
    // has already (-1: no further read).
    std::int64_t followingRead(std::int64_t endOffset) const;
    // Starts the reads over: what is ready goes back to the spares, the reads
    // owed are forgotten (one the thread is doing is thrown away when it ends).
    void restartReads();
    // Reading into a buffer: called with ioMutex_ held.
    void readInto(StreamedSampleBuffer* buffer, int sampleOffset);

    // Writing
    void makeWriteBlocks();
    // Queues the pending block's samples; with takeNext, takes the next free block.
    bool handOverPending(bool takeNext = true);

    Streamer& streamer_;
    int readAhead_ = 1;
    bool short_ = false;

    std::mutex mutex_;    // the ready and spare queues; the processing side only tries it
    std::mutex ioMutex_;  // the library handle while reading (GUI prefill and the thread)
    BufferQueue ready_;
    BufferQueue free_;
    // The reads asked for and not yet done, in the order they were asked for,
    // and where the next one starts (at or past the end of the file: the first
    // read of the next top-up goes on from the start). The thread serves them from
    // the front; a read that finds no spare buffer stays owed (starved_) and
    // is done when a buffer comes back.
    FixedQueue<int> owed_;
    std::int64_t nextRead_ = 0;
    std::uint32_t readGeneration_ = 0;  // changes whenever the reads start over
    std::atomic<bool> starved_{false};
    std::vector<std::unique_ptr<StreamedSampleBuffer>> buffers_;
    std::size_t maxBuffers_ = 0;
    std::unique_ptr<StreamedSampleBuffer> reserve_;
    SpscRing<StreamedSampleBuffer*, 64> returned_;  // released on the processing thread

    std::vector<std::vector<float>> writeBlocks_;
    SpscRing<float*, 16> freeBlocks_;  // written blocks back from the thread
    float* pending_ = nullptr;
    int pendingFill_ = 0;
    std::atomic<std::uint64_t> dropped_{0};
    bool writeFailed_ = false;  // the thread's
};

}  // namespace sarnox
