// A plug-in's file-selector request read safely, its dialog wildcard, and the paths the host hands back and frees.
#include "vst/VstFileSelection.h"

#include <algorithm>
#include <cstring>

namespace sarnox {

namespace {

// The text at text, at most room bytes, up to its first zero.
std::string boundedText(const char* text, std::size_t room) {
    // A null pointer gives an empty string, and strnlen stops at room, so a field with no
    // terminating zero is cut at room bytes instead of being read past its end.
    if (!text) return std::string();
    return std::string(text, strnlen(text, room));
}

// Allocates size + 1 bytes with new[] and copies the terminating zero too, so the plug-in gets a C
// string; freeHeld frees it with delete[].
char* copyOf(const std::string& text) {
    char* buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

}  // namespace

FileSelectRequest FileSelectRequest::read(const VstFileSelect& select) {
    FileSelectRequest request;
    request.command = select.command;
    request.title = boundedText(select.title, sizeof select.title);
    request.initialPath = boundedText(select.initialPath, kMaxPathBytes);
    if (select.fileTypes && select.nbFileTypes > 0) {
        // The count is capped, so a record claiming 300 types reads only the first 256
        // (kMaxTypes).
        for (std::int32_t i = 0; i < std::min(select.nbFileTypes, kMaxTypes); ++i) {
            const VstFileType& type = select.fileTypes[i];
            request.types.push_back(
                {boundedText(type.name, sizeof type.name), boundedText(type.dosType, sizeof type.dosType)});
        }
    }
    return request;
}

std::string FileSelectRequest::wildcard() const {
    std::string text;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0) text += "|";
        text += types[i].name + " (*." + types[i].extension + ")|*." + types[i].extension;
    }
    return text;
}

bool FileSelectReturns::answer(VstFileSelect& select, const std::vector<std::string>& paths) {
    // An empty list returns false before locking, leaving the record and any buffers held for it
    // untouched.
    if (paths.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    releaseLocked(select);

    if (select.command == kVstMultipleFilesLoad) {
        Held held;
        held.count = static_cast<int>(paths.size());
        held.paths = new char*[paths.size()];
        for (std::size_t i = 0; i < paths.size(); ++i) held.paths[i] = copyOf(paths[i]);
        select.returnMultiplePaths = held.paths;
        select.nbReturnPath = held.count;
        // Held buffers are keyed by the record's address, so the same record object must be passed
        // to release or clear later.
        held_[&select] = held;
        return true;
    }

    const std::string& path = paths.front();
    if (select.returnPath) {
        // The plug-in's own buffer: within the size it gave.
        if (select.sizeReturnPath <= 0) return false;
        // Example: sizeReturnPath 8 and path "/tmp/abcdef" (11 bytes) give length min(11, 7) = 7;
        // seven bytes and a zero are written, and sizeReturnPath becomes 7.
        const std::size_t length = std::min(path.size(), static_cast<std::size_t>(select.sizeReturnPath) - 1);
        std::memcpy(select.returnPath, path.data(), length);
        select.returnPath[length] = 0;
        select.sizeReturnPath = static_cast<std::int32_t>(length);
        return true;
    }
    Held held;
    held.path = copyOf(path);
    select.returnPath = held.path;
    // The size given back is the length without the terminating zero, matching the own-buffer
    // case.
    select.sizeReturnPath = static_cast<std::int32_t>(path.size());
    held_[&select] = held;
    return true;
}

void FileSelectReturns::clear(VstFileSelect& select) {
    std::lock_guard<std::mutex> lock(mutex_);
    releaseLocked(select);
    // Any host buffer was already nulled by releaseLocked, so only a buffer the plug-in supplied
    // with a positive size is emptied here.
    if (select.returnPath && select.sizeReturnPath > 0) select.returnPath[0] = 0;
    select.returnMultiplePaths = nullptr;
    select.nbReturnPath = 0;
}

bool FileSelectReturns::release(VstFileSelect& select) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_.find(&select) == held_.end()) return false;
    releaseLocked(select);
    return true;
}

void FileSelectReturns::releaseLocked(VstFileSelect& select) {
    auto found = held_.find(&select);
    if (found == held_.end()) return;
    Held& held = found->second;
    // A field is nulled only while it still points at the held buffer; if the plug-in replaced it,
    // the field is left alone but the held buffer is still freed.
    if (held.path && select.returnPath == held.path) {
        select.returnPath = nullptr;
        select.sizeReturnPath = 0;
    }
    if (held.paths && select.returnMultiplePaths == held.paths) {
        select.returnMultiplePaths = nullptr;
        select.nbReturnPath = 0;
    }
    freeHeld(held);
    held_.erase(found);
}

void FileSelectReturns::releaseAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The records are not touched, so their fields still hold the addresses freed here.
    for (auto& entry : held_) freeHeld(entry.second);
    held_.clear();
}

std::size_t FileSelectReturns::heldCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.size();
}

void FileSelectReturns::freeHeld(Held& held) {
    delete[] held.path;
    if (held.paths) {
        for (int i = 0; i < held.count; ++i) delete[] held.paths[i];
        delete[] held.paths;
    }
    // Resetting to defaults leaves null pointers, so a later freeHeld on the same entry frees
    // nothing.
    held = Held();
}

}  // namespace sarnox
