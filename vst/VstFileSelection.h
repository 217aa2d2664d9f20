// A plug-in's file-selector request read safely, its dialog wildcard, and the paths the host hands back and frees.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/VstAbi.h"

namespace sarnox {

/// What a plug-in's VstFileSelect asks, copied out of its record. Every text
/// is read within its fixed size (title 1024 bytes, a type's name 128 and
/// dosType 8, initialPath at most kMaxPathBytes), so a text without its
/// terminating zero is cut, never read past.
struct FileSelectRequest {
    /// The longest initialPath read.
    static constexpr std::size_t kMaxPathBytes = 4096;
    /// The most file types read.
    static constexpr std::int32_t kMaxTypes = 256;

    struct Type {
        std::string name;
        std::string extension;  ///< the type's dosType
    };

    std::int32_t command = 0;
    std::string title;
    std::string initialPath;
    std::vector<Type> types;

    /// Copies the request out of select; a null type list or a type count
    /// below 1 gives no types, and at most kMaxTypes are read. Any thread; lock-free.
    static FileSelectRequest read(const VstFileSelect& select);

    /// The dialog wildcard: for each type "<name> (*.<ext>)|*.<ext>", joined
    /// by "|"; empty without types. Any thread; lock-free.
    std::string wildcard() const;
};

/// The paths the host writes into plug-ins' VstFileSelect records, and the
/// buffers it allocated for them, kept per record until the plug-in closes
/// the selector (or the owner is destroyed). Any thread; takes its own mutex.
///
/// Rules: a record with its own returnPath buffer gets the first path copied
/// within sizeReturnPath bytes (cut and zero-terminated), and sizeReturnPath
/// becomes the length written; a size of 0 or below gets nothing written. A
/// record without a buffer gets one allocated (length + 1). Several files
/// (kVstMultipleFilesLoad) go into an allocated array of separately
/// allocated strings in returnMultiplePaths, with their count in nbReturnPath.
class FileSelectReturns {
public:
    FileSelectReturns() = default;
    /// Frees every buffer still held (the records are not touched).
    ~FileSelectReturns() { releaseAll(); }
    FileSelectReturns(const FileSelectReturns&) = delete;
    FileSelectReturns& operator=(const FileSelectReturns&) = delete;

    /// Writes the chosen paths (at least one) into select by the rules
    /// above; buffers allocated for the record before are freed first.
    /// False when nothing could be written (own buffer of size 0 or below).
    bool answer(VstFileSelect& select, const std::vector<std::string>& paths);

    /// A cancelled request: buffers allocated for the record are freed, an
    /// own returnPath buffer (of a size above 0) is emptied,
    /// returnMultiplePaths is null and nbReturnPath 0.
    void clear(VstFileSelect& select);

    /// Frees what was allocated for select and nulls those fields; false
    /// when nothing was allocated for it.
    bool release(VstFileSelect& select);

    /// Frees every buffer held, without touching the records.
    void releaseAll();

    /// Number of records with buffers held.
    std::size_t heldCount() const;

private:
    struct Held {
        char* path = nullptr;
        char** paths = nullptr;
        int count = 0;
    };
    static void freeHeld(Held& held);
    /// Frees what is held for select and nulls the fields that point at it.
    void releaseLocked(VstFileSelect& select);

    mutable std::mutex mutex_;
    std::map<const VstFileSelect*, Held> held_;
};

}  // namespace sarnox
