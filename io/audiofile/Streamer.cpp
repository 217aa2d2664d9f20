// The streaming thread: reads ahead of files being played and writes files being recorded.
//
// Implementation notes: the processing side never waits here. It hands
// requests over on a lock-free ring, tries a file's mutex once (and plays
// silence when it cannot have it), and gives buffers back through the file's
// lock-free ring. Only the GUI thread and the streaming thread take the queue
// mutex and wait on a file's mutexes. The thread waits on its condition with a
// short timeout, so a wake-up the processing side sent just before the wait
// costs a moment, never a request.
#include "io/audiofile/Streamer.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/ProcessingLog.h"
#include "io/audiofile/StreamedAudioFile.h"
#include "platform/Log.h"
#include "platform/StatusText.h"

namespace sarnox {

Streamer::Streamer(StreamerThread mode) : mode_(mode) {
    if (mode_ == StreamerThread::Run) thread_ = std::thread([this] { run(); });
    GuiIdleGenerator::instance().addListener(this);
    listening_ = true;
}

Streamer::~Streamer() {
    requestStop();
    if (listening_)
        if (GuiIdleGenerator* generator = GuiIdleGenerator::existingInstance()) generator->removeListener(this);
    std::set<StreamedAudioFile*> left;
    {
        std::lock_guard<std::mutex> guard(filesMutex_);
        left.swap(files_);
    }
    for (StreamedAudioFile* file : left) delete file;
}

// ---- Opening ----

StreamedAudioFile* Streamer::openRead(const std::string& path, int bufferFrames, int readAhead) {
    std::unique_ptr<StreamedAudioFile> file(new StreamedAudioFile(*this, path, bufferFrames));
    file->OpenHeader();
    {
        std::lock_guard<std::mutex> guard(file->mutex_);
        file->makeReadBuffers(readAhead);
    }
    StreamedAudioFile* opened = file.release();
    {
        std::lock_guard<std::mutex> guard(filesMutex_);
        files_.insert(opened);
    }
    prefill(opened, 0);
    return opened;
}

StreamedAudioFile* Streamer::openWrite(const std::string& path, int sampleRate, int bits, int channels,
                                       int bufferSize) {
    std::unique_ptr<StreamedAudioFile> file(
        new StreamedAudioFile(*this, path, sampleRate, bits, channels, bufferSize));
    file->makeWriteBlocks();
    StreamedAudioFile* opened = file.release();
    std::lock_guard<std::mutex> guard(filesMutex_);
    files_.insert(opened);
    return opened;
}

bool Streamer::isOpen(StreamedAudioFile* file) {
    std::lock_guard<std::mutex> guard(filesMutex_);
    return files_.count(file) != 0;
}

// ---- Reading ----

void Streamer::prefill(StreamedAudioFile* file, int sampleOffset) {
    std::lock_guard<std::mutex> io(file->ioMutex_);
    std::lock_guard<std::mutex> guard(file->mutex_);
    file->collectReturned();
    // Whatever was asked for before no longer counts: reads still queued find nothing owed.
    file->restartReads();
    std::int64_t offset = sampleOffset;
    for (int i = 0; i < file->readAhead_ && offset >= 0 && offset < file->sampleCount(); ++i) {
        StreamedSampleBuffer* buffer = file->takeFreeBuffer(true);
        if (!buffer) break;
        file->readInto(buffer, static_cast<int>(offset));
        if (buffer->getFill() <= 0) {
            file->placeReleased(buffer);
            break;
        }
        file->ready_.push(buffer);
        offset += buffer->getFill();
    }
    file->nextRead_ = offset;
}

SampleBuffer* Streamer::getBuffer(StreamedAudioFile* file, int sampleOffset) {
    std::unique_lock<std::mutex> guard(file->mutex_, std::try_to_lock);
    // The GUI or the thread has the queues at this moment: a buffer of silence.
    if (!guard.owns_lock()) return file->reserveSilence(sampleOffset);
    file->collectReturned();
    const int capacity = std::max(file->getBufferSize(), 1);

    // Take the buffer holding the offset, dropping the ones that end before it
    if (file->ready_.empty()) ProcessingLog::logText("Shit. Nothing's ready.");
    StreamedSampleBuffer* buffer = nullptr;
    while (!file->ready_.empty()) {
        const StreamedSampleBuffer* front = file->ready_.front();
        if (static_cast<std::int64_t>(front->getOffset()) + front->getFill() > sampleOffset) {
            if (front->getOffset() <= sampleOffset) buffer = file->ready_.pop();
            break;
        }
        file->free_.push(file->ready_.pop());
        ProcessingLog::log("Discarding buffer at offset %d", front->getOffset());
    }
    if (!buffer) {
        // The thread is late with the read of this very offset: the reads stay
        // as they are. Anything else is a jump: the reads start over after it.
        const bool late =
            file->ready_.empty() && !file->owed_.empty() && file->owed_.front() == sampleOffset;
        if (!late) file->restartReads();
        buffer = file->silentBuffer(sampleOffset);
        if (!late) file->nextRead_ = static_cast<std::int64_t>(sampleOffset) + capacity;
    }

    // Keep the file read ahead: each read owed once, in playing order. Only the
    // first read of a top-up goes on from the start when it would begin at the
    // end; later ones stop there, so that reads of the start do not hold the
    // buffers while the end still plays.
    int count = file->readAhead_ - static_cast<int>(file->ready_.size() + file->owed_.size());
    bool asked = false;
    for (bool first = true; count > 0; --count, first = false) {
        std::int64_t next = file->nextRead_;
        if (next >= file->sampleCount()) {
            if (!first) break;
            next = file->followingRead(next);
            if (next < 0) break;
        }
        const int offset = static_cast<int>(next);
        if (!file->owed_.push(offset)) break;
        file->nextRead_ = next + capacity;
        IORequest request;
        request.type = RequestType::Read;
        request.file = file;
        request.offset = offset;
        queue(request);
        asked = true;
    }
    // A read that found no spare buffer is tried again now that one may have come back
    if (!asked && !file->owed_.empty() && file->starved_.load(std::memory_order_relaxed)) {
        IORequest request;
        request.type = RequestType::Read;
        request.file = file;
        request.offset = file->owed_.front();
        queue(request);
    }
    guard.unlock();
    wake();
    return buffer;
}

void Streamer::closeFile(StreamedAudioFile* file) {
    if (!file) return;
    if (stopped_.load(std::memory_order_acquire)) {
        // The thread is gone (shut-down): nothing is left to write, finish here.
        if (!EngineLock::isProcessingBlock()) releaseFile(file);
        return;
    }
    if (!file->isForReading()) file->handOverPending(false);
    IORequest request;
    request.type = RequestType::Close;
    request.file = file;
    queue(request);
    condition_.notify_all();
}

void Streamer::requestStop() {
    if (stopped_.load(std::memory_order_acquire)) return;
    // The pending writes and the end of every open file, served before the thread ends
    std::set<StreamedAudioFile*> open;
    {
        std::lock_guard<std::mutex> guard(filesMutex_);
        open = files_;
    }
    for (StreamedAudioFile* file : open) {
        if (!file->isForReading()) file->handOverPending(false);
        IORequest request;
        request.type = RequestType::Finish;
        request.file = file;
        queue(request);
    }
    {
        std::lock_guard<std::mutex> guard(queueMutex_);
        stop_ = true;
    }
    condition_.notify_all();
    if (thread_.joinable())
        thread_.join();
    else
        waitUntilIdle();
    stopped_.store(true, std::memory_order_release);
}

// ---- Hand-over ----

void Streamer::queue(const IORequest& request) {
    if (EngineLock::isProcessingBlock()) {
        // A dropped read stays owed by its file: the next request for the file serves it.
        if (!processingRequests_.push(request))
            ProcessingLog::logText("Streamer: request queue full, request dropped");
        return;
    }
    std::lock_guard<std::mutex> guard(queueMutex_);
    requests_.push_back(request);
}

void Streamer::wake() { condition_.notify_one(); }

// ---- The thread ----

void Streamer::run() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    for (;;) {
        if (!serveOne(lock)) {
            serving_ = false;
            idle_.notify_all();
            if (stop_) break;
            condition_.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
}

bool Streamer::serveOne(std::unique_lock<std::mutex>& held) {
    if (requests_.empty() && processingRequests_.empty()) return false;
    serving_ = true;
    IORequest item;
    const bool have = !requests_.empty();
    if (have) {
        item = requests_.front();
        requests_.pop_front();
    }
    held.unlock();
    // What the processing side handed over came before the queued request
    IORequest handedOver;
    while (processingRequests_.pop(handedOver)) serve(handedOver);
    if (have) serve(item);
    held.lock();
    return true;
}

void Streamer::serve(const IORequest& request) {
    switch (request.type) {
        case RequestType::Read:
            serveReads(request.file);
            break;
        case RequestType::Write:
            serveWrite(request.file, request.data, request.count);
            break;
        case RequestType::Close:
            releaseFile(request.file);
            break;
        case RequestType::Finish:
            if (isOpen(request.file)) {
                std::lock_guard<std::mutex> io(request.file->ioMutex_);
                request.file->closeHandle();
            }
            break;
    }
}

void Streamer::serveReads(StreamedAudioFile* file) {
    // A read for a file whose close was served before it
    if (!isOpen(file)) return;
    std::lock_guard<std::mutex> io(file->ioMutex_);
    for (;;) {
        StreamedSampleBuffer* buffer = nullptr;
        int offset = 0;
        std::uint32_t generation = 0;
        {
            std::lock_guard<std::mutex> guard(file->mutex_);
            file->collectReturned();
            if (file->owed_.empty()) return;
            buffer = file->takeFreeBuffer(true);
            // No spare: the read stays owed until a buffer comes back (release or the next getBuffer)
            file->starved_.store(buffer == nullptr, std::memory_order_relaxed);
            if (!buffer) return;
            offset = file->owed_.front();
            generation = file->readGeneration_;
        }
        file->readInto(buffer, offset);
        std::lock_guard<std::mutex> guard(file->mutex_);
        if (generation != file->readGeneration_) {
            // The reads started over while this one was on disk
            file->free_.push(buffer);
            continue;
        }
        file->owed_.pop();
        if (buffer->getFill() > 0)
            file->ready_.push(buffer);
        else
            file->placeReleased(buffer);
    }
}

void Streamer::serveWrite(StreamedAudioFile* file, float* data, int count) {
    if (!isOpen(file)) return;
    const std::int64_t written = file->writeSamples(data, count);
    if (written != count && !file->writeFailed_) {
        file->writeFailed_ = true;
        const std::string text = writeFailureText(file->getPath());
        logLine(text);
        status_.tryPost(text.c_str());
    }
    file->freeBlocks_.push(data);
}

void Streamer::releaseFile(StreamedAudioFile* file) {
    {
        std::lock_guard<std::mutex> guard(filesMutex_);
        if (files_.erase(file) == 0) return;
    }
    delete file;
}

// ---- Tests and status ----

void Streamer::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    if (mode_ == StreamerThread::Manual || !thread_.joinable()) {
        while (serveOne(lock)) {
        }
        return;
    }
    condition_.notify_all();
    idle_.wait(lock, [this] { return !serving_ && requests_.empty() && processingRequests_.empty(); });
}

std::size_t Streamer::queuedRequestsForTests() {
    std::lock_guard<std::mutex> guard(queueMutex_);
    return requests_.size() + processingRequests_.size();
}

std::vector<IORequest> Streamer::queuedForTests(const StreamedAudioFile* file) {
    std::lock_guard<std::mutex> guard(queueMutex_);
    std::vector<IORequest> queued;
    for (const IORequest& request : requests_)
        if (request.file == file) queued.push_back(request);
    return queued;
}

void Streamer::onGuiIdle() {
    std::string text;
    if (status_.take(text)) StatusText::show(text);
}

std::string Streamer::writeFailureText(const std::string& path) {
    return "Recording failed: the audio file could not be written : " + path;
}

}  // namespace sarnox
