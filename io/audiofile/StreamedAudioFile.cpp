// An audio file played or recorded through the streaming thread.
//
// Implementation notes: the queues of a file opened for reading are guarded by
// its mutex, which the processing side only tries; the library handle is
// guarded by ioMutex, which the processing side never takes. The thread takes
// a spare buffer under the mutex, reads into it under ioMutex alone, and puts
// it in the ready queue under the mutex again, so the processing side is never
// kept waiting by the disk.
#include "io/audiofile/StreamedAudioFile.h"

#include <algorithm>
#include <cstring>

#include "engine/EngineLock.h"
#include "io/audiofile/Streamer.h"

namespace sarnox {

StreamedAudioFile::StreamedAudioFile(Streamer& streamer, const std::string& path, int bufferFrames)
    : AudioFile(path, std::max(bufferFrames, 1)), streamer_(streamer) {}

StreamedAudioFile::StreamedAudioFile(Streamer& streamer, const std::string& path, int sampleRate, int bits,
                                     int channels, int bufferSize)
    : AudioFile(path, sampleRate, bits, channels, std::max(bufferSize, std::max(channels, 1))),
      streamer_(streamer) {}

StreamedAudioFile::~StreamedAudioFile() = default;

void StreamedAudioFile::makeReadBuffers(int readAhead) {
    readAhead_ = std::max(readAhead, 1);
    // Short: the whole file fits in one buffer (frames against samples, as the
    // read-ahead has always been judged).
    short_ = fileInfo().frames < getBufferSize();
    if (short_) readAhead_ = 1;
    maxBuffers_ = static_cast<std::size_t>(2 * readAhead_ + 2);
    ready_.reserve(maxBuffers_);
    free_.reserve(maxBuffers_);
    owed_.reserve(maxBuffers_);
    for (int i = 0; i < readAhead_ + 1; ++i) {
        buffers_.push_back(std::make_unique<StreamedSampleBuffer>(this, getBufferSize()));
        free_.push(buffers_.back().get());
    }
    reserve_ = std::make_unique<StreamedSampleBuffer>(this, getBufferSize(), true);
}

StreamedSampleBuffer* StreamedAudioFile::takeFreeBuffer(bool mayAllocate) {
    if (!free_.empty()) return free_.pop();
    if (!mayAllocate || buffers_.size() >= maxBuffers_) return nullptr;
    buffers_.push_back(std::make_unique<StreamedSampleBuffer>(this, getBufferSize()));
    return buffers_.back().get();
}

void StreamedAudioFile::placeReleased(StreamedSampleBuffer* buffer) {
    if (short_ && buffer->getFill() > 0)
        ready_.push(buffer);
    else
        free_.push(buffer);
}

void StreamedAudioFile::collectReturned() {
    StreamedSampleBuffer* buffer = nullptr;
    while (returned_.pop(buffer)) placeReleased(buffer);
}

StreamedSampleBuffer* StreamedAudioFile::reserveSilence(int sampleOffset) {
    reserve_->setFill(reserve_->getCapacity());
    reserve_->setOffset(sampleOffset);
    return reserve_.get();
}

std::int64_t StreamedAudioFile::followingRead(std::int64_t endOffset) const {
    if (endOffset < sampleCount()) return endOffset;
    return short_ ? -1 : 0;
}

void StreamedAudioFile::restartReads() {
    while (!ready_.empty()) free_.push(ready_.pop());
    owed_.clear();
    ++readGeneration_;
    starved_.store(false, std::memory_order_relaxed);
}

StreamedSampleBuffer* StreamedAudioFile::silentBuffer(int sampleOffset) {
    if (free_.empty()) return reserveSilence(sampleOffset);
    StreamedSampleBuffer* buffer = free_.pop();
    std::fill(buffer->data(), buffer->data() + buffer->getCapacity(), 0.0f);
    buffer->setFill(buffer->getCapacity());
    buffer->setOffset(sampleOffset);
    return buffer;
}

void StreamedAudioFile::readInto(StreamedSampleBuffer* buffer, int sampleOffset) {
    const int channels = std::max(fileInfo().channels, 1);
    std::int64_t got = 0;
    if (seekFrame(sampleOffset / channels)) got = readSamples(buffer->data(), buffer->getCapacity());
    buffer->setFill(static_cast<int>(std::max<std::int64_t>(got, 0)));
    buffer->setOffset(sampleOffset);
}

SampleBuffer* StreamedAudioFile::getBuffer(int sampleOffset) { return streamer_.getBuffer(this, sampleOffset); }

void StreamedAudioFile::seek(int sampleOffset) { streamer_.prefill(this, sampleOffset); }

void StreamedAudioFile::makeWriteBlocks() {
    writeBlocks_.assign(writeBlockCount, std::vector<float>(static_cast<std::size_t>(getBufferSize())));
    pending_ = writeBlocks_[0].data();
    for (int i = 1; i < writeBlockCount; ++i) freeBlocks_.push(writeBlocks_[i].data());
}

bool StreamedAudioFile::handOverPending(bool takeNext) {
    if (pending_ && pendingFill_ > 0) {
        IORequest request;
        request.type = RequestType::Write;
        request.file = this;
        request.data = pending_;
        request.count = pendingFill_;
        streamer_.queue(request);
        pending_ = nullptr;
    }
    pendingFill_ = 0;
    if (!pending_ && takeNext) freeBlocks_.pop(pending_);
    return pending_ != nullptr;
}

void StreamedAudioFile::write(const float* samples, int count) {
    if (isForReading() || count <= 0) return;
    const int capacity = getBufferSize();
    // A count larger than a block goes over as several blocks, never past one.
    while (count > 0) {
        if (!pending_ || (pendingFill_ > 0 && pendingFill_ + count > capacity)) {
            if (!handOverPending()) {
                dropped_.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
                return;
            }
        }
        const int part = std::min(count, capacity - pendingFill_);
        std::memcpy(pending_ + pendingFill_, samples, sizeof(float) * static_cast<std::size_t>(part));
        pendingFill_ += part;
        samples += part;
        count -= part;
    }
    streamer_.wake();
}

std::vector<int> StreamedAudioFile::readyOffsetsForTests() {
    std::lock_guard<std::mutex> guard(mutex_);
    collectReturned();
    std::vector<int> offsets;
    for (std::size_t i = 0; i < ready_.size(); ++i) offsets.push_back(ready_.at(i)->getOffset());
    return offsets;
}

int StreamedAudioFile::freeCountForTests() {
    std::lock_guard<std::mutex> guard(mutex_);
    collectReturned();
    return static_cast<int>(free_.size());
}

}  // namespace sarnox
