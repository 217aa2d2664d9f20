// A system library loaded on the first call of one of its functions.
#include "platform/DelayLoadedLibrary.h"

#include <vector>

#include "platform/DynamicLibrary.h"
#include "platform/Log.h"

namespace sarnox {

DelayLoadedLibrary::DelayLoadedLibrary(const char* soname, const char* const* functionNames, std::size_t count,
                                       Installer install)
    : soname_(soname), functionNames_(functionNames), count_(count), install_(install) {}

bool DelayLoadedLibrary::load() {
    std::call_once(once_, [this] { loadOnce(); });
    return isLoaded();
}

void DelayLoadedLibrary::loadOnce() {
    DynamicLibrary library;
    if (!library.open(soname_)) {
        errorText_ = "the system library " + std::string(soname_) + " could not be loaded: " + library.errorText();
        logErrorLine(errorText_);
        return;
    }
    std::vector<void*> addresses(count_, nullptr);
    for (std::size_t i = 0; i < count_; ++i) {
        addresses[i] = library.symbol(functionNames_[i]);
        if (!addresses[i]) {
            errorText_ = "the system library " + std::string(soname_) + " lacks the function " +
                         functionNames_[i];
            logErrorLine(errorText_);
            return;  // Closes the library: nothing of it was installed.
        }
    }
    // Loaded for the rest of the run: its threads and callbacks may outlive any owner.
    library.abandon();
    install_(addresses.data());
    loaded_.store(true, std::memory_order_release);
}

}  // namespace sarnox
