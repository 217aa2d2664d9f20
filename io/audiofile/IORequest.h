// One unit of work for the streaming thread: a read ahead, a block to write, or a close.
#pragma once

#include <cstdint>

namespace sarnox {

class StreamedAudioFile;

/// What the streaming thread is asked to do with a file.
enum class RequestType : std::int32_t {
    Read = 0,
    Write = 1,
    Close = 2,
    Finish = 3,  ///< shut-down: close the library handle, keep the object for its holder
};

/// A request, copied by value through the queues (so the processing thread
/// hands one over without allocating). A write names one of the file's write
/// blocks, which goes back to the file once written.
struct IORequest {
    RequestType type = RequestType::Read;
    StreamedAudioFile* file = nullptr;
    std::int32_t offset = 0;   // Read: the first read owed (-1: a read waiting for a buffer)
    float* data = nullptr;     // Write: the block (owned by the file)
    std::int32_t count = 0;    // Write: samples in the block
};

}  // namespace sarnox
