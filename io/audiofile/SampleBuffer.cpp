// One block of interleaved samples of a streamed audio file.
#include "io/audiofile/SampleBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/Log.h"

namespace sarnox {

// Negative capacity clamps to 0 (for example -5 gives 0), leaving data_ null; otherwise calloc
// zeroes the block, so it starts silent.
SampleBuffer::SampleBuffer(AudioFile* file, int capacity) : capacity_(std::max(capacity, 0)), file_(file) {
    if (capacity_ > 0) {
        data_ = static_cast<float*>(std::calloc(static_cast<size_t>(capacity_), sizeof(float)));
        // calloc reports failure by returning null, so this turns it into the exception operator
        // new would throw.
        if (!data_) throw std::bad_alloc();
    }
}

SampleBuffer::~SampleBuffer() { std::free(data_); }

void SampleBuffer::silence() {
    std::fill(data_, data_ + capacity_, 0.0f);
    // The fill becomes the capacity so readers treat the whole zeroed block as valid samples.
    fill_ = capacity_;
    logLine("Silence..");
}

}  // namespace sarnox
