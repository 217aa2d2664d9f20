// A block of a streamed file's samples, lent by the streaming thread and given back by release().
#pragma once

#include "io/audiofile/SampleBuffer.h"

namespace sarnox {

class StreamedAudioFile;

/// A SampleBuffer that belongs to one streamed file for its whole life; the
/// file owns it. release() hands it back to the file's queues: a buffer of a
/// short file that holds data stays ready (the whole file stays in memory),
/// any other goes to the spares. The file's reserve buffer (the silence handed
/// out when nothing else can be had) goes nowhere.
class StreamedSampleBuffer : public SampleBuffer {
public:
    /// GUI thread or the streaming thread; allocates.
    StreamedSampleBuffer(StreamedAudioFile* file, int capacity, bool reserve = false);

    /// Gives the buffer back. On the processing thread it is passed through a
    /// lock-free ring that the next holder of the file's queues empties. When
    /// a read of the file is waiting for a spare buffer, it is asked again.
    /// Processing thread only; does not allocate (other threads take the file's mutex).
    void release() override;

    /// True for the file's reserve silence. Any thread; lock-free.
    bool isReserve() const { return reserve_; }

private:
    StreamedAudioFile* owner_;
    bool reserve_;
};

}  // namespace sarnox
