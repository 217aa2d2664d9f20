// A shared library opened at run time (plug-ins): open, look up a symbol, close.
#pragma once

#include <string>

namespace sarnox {

/// One dlopen handle, opened with every symbol bound at once (RTLD_NOW) and
/// kept out of the program's global symbol scope (RTLD_LOCAL). Closing is
/// explicit so that callers can run it inside a fault guard (a library's
/// destructors run then); the destructor closes a handle still open.
/// Not copyable; movable. Any thread except the processing thread.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    /// Opens the library at path (closing one open before). False, with
    /// errorText() telling why, when it cannot be loaded.
    bool open(const std::string& path);

    /// The address of an exported symbol, or null.
    void* symbol(const char* name) const;

    /// Closes the library; nothing when none is open.
    void close();

    /// Forgets the handle without closing it: the library stays loaded for
    /// the rest of the run (a library whose code failed may still run on
    /// threads of its own).
    void abandon() { handle_ = nullptr; }

    /// True while a library is open.
    bool isOpen() const { return handle_ != nullptr; }

    /// The loader's text for the last failed open.
    const std::string& errorText() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace sarnox
