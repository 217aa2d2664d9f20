// What MediaPool::load answers: the file is pooled now, or why it is not.
#pragma once

namespace sarnox {

/// The result of MediaPool::load. Callers compare with these numbers.
enum class MediaLoadResult : int {
    Loaded = 0,         ///< the file is held in the pool now
    Cancelled = 1,      ///< the user cancelled the load; nothing is pooled
    AlreadyPooled = 2,  ///< the pool already holds a file of that path
    NotFound = 3,       ///< no file exists at the path
    NotAudio = 4,       ///< the file cannot be opened as audio (not a regular file, not an audio format, no frame,
                        ///< a header claiming more than the file holds)
    Failed = 5,         ///< the file is too large to hold in memory; nothing is pooled
};

}  // namespace sarnox
