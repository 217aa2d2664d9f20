// The libcurl functions the program and the XML reader call, loaded from libcurl.so.4 on their first real use.
//
// Implementation notes. Nothing links libcurl: the XML reader (Xerces, linked
// from its static archive) and our downloads call these definitions, which load
// the library when a transfer is first set up. They are hidden (see
// GIZMOL_DELAY_LOADED_HIDDEN): an executable exports none of them, so libcurl's
// own calls between its functions stay inside libcurl. The XML reader calls
// curl_global_init whenever it starts, downloading or not: that only records
// the flags here, and the real global initialisation runs when the library is
// loaded (or at once when it already is); curl_global_cleanup undoes it only
// if it ran. The variadic curl_easy_setopt and curl_easy_getinfo pass on their
// one argument read with the type curl's option ranges give.
#include <curl/curl.h>

#include <cstdarg>
#include <mutex>

#include "platform/DelayLoadedLibrary.h"

namespace curl_functions {
void runRecordedGlobalInit();
}

#define GIZMOL_CURL_FORWARDED(F)                                                                                  \
    F(curl_easy_init, nullptr, (void), ())                                                                      \
    F(curl_easy_cleanup, void(), (CURL * handle), (handle))                                                     \
    F(curl_easy_perform, CURLE_FAILED_INIT, (CURL * handle), (handle))                                          \
    F(curl_easy_strerror, library().errorText().c_str(), (CURLcode code), (code))                              \
    F(curl_multi_init, nullptr, (void), ())                                                                     \
    F(curl_multi_cleanup, CURLM_BAD_HANDLE, (CURLM * multi), (multi))                                           \
    F(curl_multi_add_handle, CURLM_BAD_HANDLE, (CURLM * multi, CURL * handle), (multi, handle))                 \
    F(curl_multi_remove_handle, CURLM_BAD_HANDLE, (CURLM * multi, CURL * handle), (multi, handle))              \
    F(curl_multi_fdset, CURLM_BAD_HANDLE,                                                                       \
      (CURLM * multi, fd_set * readSet, fd_set * writeSet, fd_set * errorSet, int* highest),                   \
      (multi, readSet, writeSet, errorSet, highest))                                                            \
    F(curl_multi_info_read, nullptr, (CURLM * multi, int* left), (multi, left))                                 \
    F(curl_multi_perform, CURLM_BAD_HANDLE, (CURLM * multi, int* running), (multi, running))                    \
    F(curl_multi_poll, CURLM_BAD_HANDLE,                                                                        \
      (CURLM * multi, struct curl_waitfd * extraFds, unsigned int extraCount, int timeoutMs, int* readyFds),    \
      (multi, extraFds, extraCount, timeoutMs, readyFds))                                                       \
    F(curl_multi_timeout, CURLM_BAD_HANDLE, (CURLM * multi, long* timeoutMs), (multi, timeoutMs))               \
    F(curl_slist_append, nullptr, (struct curl_slist * list, const char* text), (list, text))                   \
    F(curl_slist_free_all, void(), (struct curl_slist * list), (list))

#define GIZMOL_CURL_RESOLVED(R) R(curl_global_init) R(curl_global_cleanup) R(curl_easy_setopt) R(curl_easy_getinfo)

GIZMOL_DELAY_LOADED_LIBRARY(curl_functions, "libcurl.so.4", GIZMOL_CURL_FORWARDED, GIZMOL_CURL_RESOLVED,
                            runRecordedGlobalInit)

namespace curl_functions {

// What curl_global_init and curl_global_cleanup asked for so far.
std::mutex globalMutex;
long recordedFlags = 0;
int initCount = 0;
bool realInitRan = false;

/// Runs the real global initialisation when it is asked for and has not run;
/// the caller holds globalMutex and the library is loaded.
void runRealGlobalInitLocked() {
    if (initCount > 0 && !realInitRan)
        realInitRan = curl_global_initSlot.load(std::memory_order_acquire)(recordedFlags) == CURLE_OK;
}

void runRecordedGlobalInit() {
    std::lock_guard<std::mutex> lock(globalMutex);
    runRealGlobalInitLocked();
}

extern "C" GIZMOL_DELAY_LOADED_HIDDEN CURLcode curl_global_init(long flags) {
    std::lock_guard<std::mutex> lock(globalMutex);
    ++initCount;
    recordedFlags |= flags;
    if (library().isLoaded()) runRealGlobalInitLocked();
    return CURLE_OK;
}

extern "C" GIZMOL_DELAY_LOADED_HIDDEN void curl_global_cleanup(void) {
    std::lock_guard<std::mutex> lock(globalMutex);
    if (initCount == 0 || --initCount > 0) return;
    if (realInitRan) curl_global_cleanupSlot.load(std::memory_order_acquire)();
    realInitRan = false;
    recordedFlags = 0;
}

extern "C" GIZMOL_DELAY_LOADED_HIDDEN CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    const auto setOption = sarnox::delay_loaded::loadedFunction(library(), curl_easy_setoptSlot);
    if (!setOption) return CURLE_FAILED_INIT;
    // The option's number tells its argument's type: each type owns a range of
    // 10000 numbers from its CURLOPTTYPE_ base (object, string, list and
    // callback-data pointers share one).
    va_list arguments;
    va_start(arguments, option);
    CURLcode result = CURLE_UNKNOWN_OPTION;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long value = va_arg(arguments, long);
        result = setOption(handle, option, value);
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        void* const value = va_arg(arguments, void*);
        result = setOption(handle, option, value);
    } else if (option < CURLOPTTYPE_OFF_T) {
        using AnyFunction = void (*)();
        const AnyFunction value = va_arg(arguments, AnyFunction);
        result = setOption(handle, option, value);
    } else if (option < CURLOPTTYPE_BLOB) {
        const curl_off_t value = va_arg(arguments, curl_off_t);
        result = setOption(handle, option, value);
    } else if (option < CURLOPTTYPE_BLOB + 10000) {
        void* const value = va_arg(arguments, void*);
        result = setOption(handle, option, value);
    }
    va_end(arguments);
    return result;
}

extern "C" GIZMOL_DELAY_LOADED_HIDDEN CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    const auto getInfo = sarnox::delay_loaded::loadedFunction(library(), curl_easy_getinfoSlot);
    if (!getInfo) return CURLE_FAILED_INIT;
    // Every item is answered through a pointer to the caller's variable.
    va_list arguments;
    va_start(arguments, info);
    void* const answer = va_arg(arguments, void*);
    va_end(arguments);
    return getInfo(handle, info, answer);
}

}  // namespace curl_functions
