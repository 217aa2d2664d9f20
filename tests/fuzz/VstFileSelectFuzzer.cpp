// libFuzzer target: plug-in file-selector records, as any bytes, read, answered and released.
//
// A plug-in's record holds fixed-size texts that need not end in a zero, a type count that need not
// match anything, and a return buffer of a size it states itself. Whatever they hold, reading stays
// within the fields, the answer stays within the stated buffer, and what the host allocates is freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/VstAbi.h"
#include "vst/VstFileSelection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sarnox::FileSelectRequest;
    // The record: the first bytes over its header and title; the types and the
    // initial path from what follows. Every pointer points at memory of the
    // size the record claims.
    sarnox::VstFileSelect select;
    std::memset(&select, 0, sizeof select);
    const std::size_t head = size < offsetof(sarnox::VstFileSelect, initialPath) ? size
                                                                                 : offsetof(sarnox::VstFileSelect, initialPath);
    std::memcpy(&select, data, head);
    data += head;
    size -= head;

    static sarnox::VstFileType types[FileSelectRequest::kMaxTypes];
    std::memset(types, 0, sizeof types);
    const std::size_t typeBytes = size < sizeof types ? size : sizeof types;
    std::memcpy(types, data, typeBytes);
    select.fileTypes = select.fileTypes ? types : nullptr;

    static char initialPath[FileSelectRequest::kMaxPathBytes];
    std::memset(initialPath, 'p', sizeof initialPath);
    select.initialPath = initialPath;

    const FileSelectRequest request = FileSelectRequest::read(select);
    if (request.title.size() > sizeof select.title) std::abort();
    if (request.initialPath.size() > FileSelectRequest::kMaxPathBytes) std::abort();
    if (request.types.size() > static_cast<std::size_t>(FileSelectRequest::kMaxTypes)) std::abort();
    const std::string wildcard = request.wildcard();

    // The answer into a buffer of the size the record states (none above 4096).
    std::vector<char> own;
    if (select.sizeReturnPath > 0 && select.sizeReturnPath <= 4096 && (select.command & 1)) {
        own.assign(static_cast<std::size_t>(select.sizeReturnPath), '#');
        select.returnPath = own.data();
    } else {
        select.returnPath = nullptr;
    }
    select.returnMultiplePaths = nullptr;
    sarnox::FileSelectReturns returns;
    const std::vector<std::string> paths = {request.title, wildcard, request.initialPath};
    returns.answer(select, paths);
    if (select.returnPath && !own.empty() && select.returnPath == own.data() &&
        std::memchr(own.data(), 0, own.size()) == nullptr)
        std::abort();
    returns.release(select);
    returns.clear(select);
    return 0;
}
