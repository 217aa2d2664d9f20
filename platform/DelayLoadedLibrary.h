// A system library the program calls without linking it: loaded on the first call of one of its functions.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

namespace sarnox {

/// A shared library of the system that the program calls but does not link, so
/// that starting the program never maps it (nor what it drags in) until the
/// code that needs it first runs. Linux has no delay-loaded libraries, so the
/// program defines each function it uses itself (same name, the type the
/// library's header declares; see GIZMOL_DELAY_LOADED_LIBRARY below): the
/// definition calls through a slot that first holds a loader. The first call
/// of any of them loads the library by its run-time name (its soname), looks up
/// every function the program uses at once and fills all the slots; from then
/// on a call is one load of its slot and an indirect call.
///
/// When the library or one of its functions cannot be found, one error line is
/// logged, the slots keep their loaders and every call returns the library's
/// own failure value (a null handle, an error code). The library stays loaded
/// until the process ends: its threads and callbacks may outlive any owner.
///
/// First use must not happen on the processing thread (it opens files and takes
/// the loader's lock): the code that starts devices or downloads initialises the
/// library before any stream runs. Not copyable.
class DelayLoadedLibrary {
public:
    /// Receives the addresses of the functions in the order of the names given
    /// to the constructor, all found; stores them in their slots.
    using Installer = void (*)(void* const* addresses);

    /// A library found as `soname` ("libcurl.so.4") whose `count` functions
    /// `functionNames` the program uses. Loads nothing yet. Arguments outlive the object.
    DelayLoadedLibrary(const char* soname, const char* const* functionNames, std::size_t count,
                       Installer install);

    DelayLoadedLibrary(const DelayLoadedLibrary&) = delete;
    DelayLoadedLibrary& operator=(const DelayLoadedLibrary&) = delete;

    /// Loads the library and installs its functions on the first call; true when
    /// they are installed. A failure is logged once and answered false from then
    /// on. Concurrent first calls wait for the one load. Any thread but the
    /// processing thread.
    bool load();

    /// load() has succeeded. Any thread; lock-free.
    bool isLoaded() const { return loaded_.load(std::memory_order_acquire); }

    /// The run-time name the library is looked for under. Any thread; lock-free.
    const char* soname() const { return soname_; }

    /// Why the load failed; empty before load() and when it succeeded. Any thread
    /// once load() has returned.
    const std::string& errorText() const { return errorText_; }

private:
    void loadOnce();

    const char* soname_;
    const char* const* functionNames_;
    std::size_t count_;
    Installer install_;
    std::once_flag once_;
    std::atomic<bool> loaded_{false};
    std::string errorText_;
};

}  // namespace sarnox

/// Our definition of a library function: kept out of the program's exported
/// symbols, so that the real library, once loaded, binds its own internal calls
/// to its own functions and never to ours (an executable exports nothing hidden,
/// whatever it is linked with). Other objects of the same link still reach it.
#define GIZMOL_DELAY_LOADED_HIDDEN __attribute__((visibility("hidden")))

namespace sarnox::delay_loaded {
/// The return type of a function pointer type.
template <typename Function>
struct ReturnOf;
template <typename Result, typename... Arguments>
struct ReturnOf<Result (*)(Arguments...)> {
    using Type = Result;
};

/// The real function a resolved-only slot holds, loading `library` first when
/// it is not loaded yet; null when it cannot be loaded. For the definitions
/// written by hand (GIZMOL_DELAY_LOADED_LIBRARY's resolved list).
template <typename Function>
Function loadedFunction(DelayLoadedLibrary& library, const std::atomic<Function>& slot) {
    Function function = slot.load(std::memory_order_acquire);
    if (function || !library.load()) return function;
    return slot.load(std::memory_order_acquire);
}
}  // namespace sarnox::delay_loaded

// The pieces GIZMOL_DELAY_LOADED_LIBRARY writes for each entry of a list.
// Entries of the forwarded list: F(name, failure, (parameters), (arguments)).
// Entries of the resolved-only list: R(name): a slot, first null, that hand-written
// definitions call through after load().
#define GIZMOL_DELAY_LOADED_SLOT(name, failure, parameters, arguments)                                       \
    using name##Type = decltype(&::name);                                                                    \
    ::sarnox::delay_loaded::ReturnOf<name##Type>::Type name##Load parameters;                                \
    std::atomic<name##Type> name##Slot{&name##Load};                                                         \
    ::sarnox::delay_loaded::ReturnOf<name##Type>::Type name##Load parameters {                               \
        if (!library().load()) return failure;                                                               \
        return name##Slot.load(std::memory_order_acquire) arguments;                                         \
    }
#define GIZMOL_DELAY_LOADED_RESOLVED_SLOT(name) std::atomic<decltype(&::name)> name##Slot{nullptr};
#define GIZMOL_DELAY_LOADED_NAME(name, ...) #name,
#define GIZMOL_DELAY_LOADED_RESOLVED_NAME(name) #name,
#define GIZMOL_DELAY_LOADED_STORE(name, ...) \
    name##Slot.store(reinterpret_cast<decltype(&::name)>(addresses[index++]), std::memory_order_release);
#define GIZMOL_DELAY_LOADED_RESOLVED_STORE(name) GIZMOL_DELAY_LOADED_STORE(name)
#define GIZMOL_DELAY_LOADED_DEFINITION(name, failure, parameters, arguments)                                 \
    extern "C" GIZMOL_DELAY_LOADED_HIDDEN ::sarnox::delay_loaded::ReturnOf<name##Type>::Type name parameters { \
        return name##Slot.load(std::memory_order_acquire) arguments;                                         \
    }

/// Defines, at file scope of one source file, the program's own definitions of
/// the functions of one delay-loaded library, declared by the library's header
/// (included before; the definitions sit in a namespace but, being extern "C",
/// are the header's global functions). `space` names a namespace of that file for the library's
/// pieces: space::library() is its DelayLoadedLibrary, space::<name>Slot the
/// slot of a function. `forwarded(F)` lists the functions defined here as plain
/// forwarders, F(name, failure value, (parameters), (arguments)); `void()` is the
/// failure value of a function returning nothing. `resolved(R)` lists functions
/// only looked up, R(name), for definitions written by hand (variadic ones, ones
/// with behaviour of their own) that take their function with loadedFunction().
/// `afterInstall` is a function of no arguments run once right after a
/// successful load, or nullptr.
#define GIZMOL_DELAY_LOADED_LIBRARY(space, soname, forwarded, resolved, afterInstall)                      \
    namespace space {                                                                                        \
    ::sarnox::DelayLoadedLibrary& library();                                                                 \
    forwarded(GIZMOL_DELAY_LOADED_SLOT) resolved(GIZMOL_DELAY_LOADED_RESOLVED_SLOT)                         \
    const char* const functionNames[] = {forwarded(GIZMOL_DELAY_LOADED_NAME)                                \
                                             resolved(GIZMOL_DELAY_LOADED_RESOLVED_NAME)};                  \
    void install(void* const* addresses) {                                                                   \
        std::size_t index = 0;                                                                               \
        forwarded(GIZMOL_DELAY_LOADED_STORE) resolved(GIZMOL_DELAY_LOADED_RESOLVED_STORE)                   \
        (void)index;                                                                                         \
        void (*const after)() = afterInstall;                                                                \
        if (after) after();                                                                                  \
    }                                                                                                        \
    ::sarnox::DelayLoadedLibrary& library() {                                                                \
        static ::sarnox::DelayLoadedLibrary theLibrary(                                                      \
            soname, functionNames, sizeof(functionNames) / sizeof(functionNames[0]), install);              \
        return theLibrary;                                                                                   \
    }                                                                                                        \
    forwarded(GIZMOL_DELAY_LOADED_DEFINITION)                                                               \
    }
