// A shared library opened at run time.
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace sarnox {

DynamicLibrary::~DynamicLibrary() { close(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

// Self-assignment is skipped, since closing first would otherwise drop the very handle being moved
// in.
DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

// Any open handle is closed and the old error cleared first, so a failed open leaves the object
// closed with only the new error text.
bool DynamicLibrary::open(const std::string& path) {
    close();
    error_.clear();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror may return null, so a fixed text is used then.
        const char* text = dlerror();
        error_ = text ? text : "the library could not be loaded";
        return false;
    }
    return true;
}

void* DynamicLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void DynamicLibrary::close() {
    if (!handle_) return;
    // The handle is nulled before dlclose, so a second close or the destructor does nothing.
    void* handle = std::exchange(handle_, nullptr);
    dlclose(handle);
}

}  // namespace sarnox
