// One block of interleaved samples of a streamed audio file.
#pragma once

namespace sarnox {

class AudioFile;

/// A block of `capacity` interleaved float samples of one file, of which the
/// first `fill` hold data read from (or bound for) the file starting at the
/// sample offset `offset` (frame index × channel count + channel). The
/// streaming thread creates, fills and recycles them; players read them.
class SampleBuffer {
public:
    /// A zeroed block of capacity samples (capacity below 0 counts as 0) for
    /// the file (not owned). Fill and offset start at 0.
    /// GUI thread or the streaming thread; allocates.
    SampleBuffer(AudioFile* file, int capacity);
    virtual ~SampleBuffer();
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    /// Sets every sample to 0 and the fill to the capacity; writes "Silence..".
    /// Any thread but the processing thread (it logs).
    void silence();

    /// Hands the buffer back to whoever lent it; nothing here.
    /// Processing thread only; does not allocate.
    virtual void release() {}

    /// The samples. Any thread; lock-free.
    float* data() { return data_; }
    const float* data() const { return data_; }
    int getCapacity() const { return capacity_; }
    int getFill() const { return fill_; }
    int getOffset() const { return offset_; }
    AudioFile* getFile() const { return file_; }

    /// Set by the one that fills the block. Streaming thread.
    void setFill(int samples) { fill_ = samples; }
    void setOffset(int sampleOffset) { offset_ = sampleOffset; }

private:
    float* data_ = nullptr;
    int capacity_ = 0;
    int fill_ = 0;
    int offset_ = 0;
    AudioFile* file_;
};

}  // namespace sarnox
