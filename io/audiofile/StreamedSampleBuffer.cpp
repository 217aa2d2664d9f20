// A block of a streamed file's samples: giving it back to its file.
#include "io/audiofile/StreamedSampleBuffer.h"

#include "engine/EngineLock.h"
#include "io/audiofile/StreamedAudioFile.h"
#include "io/audiofile/Streamer.h"

namespace sarnox {

StreamedSampleBuffer::StreamedSampleBuffer(StreamedAudioFile* file, int capacity, bool reserve)
    : SampleBuffer(file, capacity), owner_(file), reserve_(reserve) {}

void StreamedSampleBuffer::release() {
    if (reserve_) return;
    if (EngineLock::isProcessingBlock()) {
        // A full ring (it holds more than every buffer a file has) cannot happen;
        // the buffer would only leave circulation until the file closes.
        owner_->returned_.push(this);
    } else {
        std::lock_guard<std::mutex> guard(owner_->mutex_);
        owner_->collectReturned();
        owner_->placeReleased(this);
    }
    // A read that found no spare buffer waits for this one
    if (owner_->starved_.load(std::memory_order_relaxed)) {
        IORequest request;
        request.type = RequestType::Read;
        request.file = owner_;
        request.offset = -1;
        owner_->streamer_.queue(request);
    }
    owner_->streamer_.wake();
}

}  // namespace sarnox
