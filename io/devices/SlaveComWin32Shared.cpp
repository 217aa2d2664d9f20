// The slave link: loading the companion library, the turn-taking with the host, and the link's thread.
//
// Implementation notes
//
// The host is another process: nothing it writes is trusted. The link checks the
// library file before loading it (a regular file nobody but its owner, the user or
// root, may change), every lookup, every area address and both markers; the audio
// areas are fixed-size and the channel tables are built once, on the link's own
// copies of the areas, so nothing the host writes is ever used as a size or an
// index. Key words are read and written as atomics.
//
// A host can shrink the shared areas under the link (they are files of the same
// user): a touch beyond their end faults. Every touch runs inside the fault guard:
// the marker check, the start's clearing, and on the link's thread the key words
// and one copy in and one copy out per exchange. The engine block in between works
// on the link's copies, so a fault there is never the host's. A broken area stops
// the thread's exchanges and is reported through the callbacks' error latch.
//
// Markers and reloading. The library writes its markers when it is loaded; once a
// link has run, audio has overwritten them. The library unloads when its last
// handle closes, so a later link loads it afresh; a link that loads it while
// another link of this process still holds it takes that link's check (one record
// per loaded library, below).
//
// The ready mark. The areas are files that outlive every process holding them, so
// the link's ready mark (key word 3) is taken back when its thread ends and
// cleared at every start, in case a killed run left it standing.
//
// Turn-taking. The link is the only process that releases "gizmolSection16": a
// count left from a run that was killed is taken away at every start, so each host
// release is answered exactly once. The semaphore holds at most one answer; more
// than one means another program made it with room for more, and the start is
// refused instead of draining a count without bound. A record of either semaphore
// left by a dead process is made again by SharedSemaphore itself.
//
// Stopping. stop() sets the stop flag and joins; the thread notices within one
// 100 ms wait. stop() may run while the caller holds the engine lock: a block of
// the thread then only try-locks, is skipped, and the thread goes on to the flag.

#include "io/devices/SlaveComWin32Shared.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/ProcessingLog.h"
#include "io/devices/DeviceCallbackState.h"
#include "io/devices/SlaveDevice.h"
#include "platform/AppConfig.h"
#include "platform/FaultGuard.h"
#include "platform/Log.h"
#include "platform/SharedSemaphore.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

void storeKey(std::int32_t* keys, int word, std::int32_t value) {
    __atomic_store_n(&keys[word], value, __ATOMIC_RELEASE);
}

std::int32_t loadKey(const std::int32_t* keys, int word) { return __atomic_load_n(&keys[word], __ATOMIC_ACQUIRE); }

/// Runs f inside the fault guard: false when it faulted (a shared area the host
/// shrank). Does not allocate unless it faults.
template <typename F>
bool guarded(F&& f) {
    try {
        FaultGuard::run(f);
        return true;
    } catch (const HardwareFault&) {
        return false;
    }
}

/// A library some link of this process holds, with the areas its check found.
struct CheckedLibrary {
    void* handle;
    float* input;
    float* output;
    std::int32_t* keys;
    int links;
};

std::mutex& checkedLibrariesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<CheckedLibrary>& checkedLibraries() {
    static std::vector<CheckedLibrary> libraries;
    return libraries;
}

/// A library file we may load: a regular file owned by the user or root that
/// no one else may write.
bool trustedLibraryFile(const std::string& path, std::string& why) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        why = "cannot be read";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = "is not a regular file";
        return false;
    }
    if (info.st_uid != geteuid() && info.st_uid != 0) {
        why = "belongs to another user";
        return false;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        why = "may be changed by other users";
        return false;
    }
    return true;
}

}  // namespace

SlaveComWin32Shared::SlaveComWin32Shared(SlaveDevice* device) : device_(device) {
    if (device_) std::strncpy(devicePrefix_, device_->getNamePrefix().c_str(), sizeof(devicePrefix_) - 1);
    loadLibrary();
}

SlaveComWin32Shared::~SlaveComWin32Shared() {
    stop();
    unloadLibrary();
}

void SlaveComWin32Shared::loadLibrary() {
    const std::string base = AppConfig::instance().readString("/base_dir", "");
    const std::string path = base.empty() ? std::string() : base + "/" + SlaveShareLayout::libraryFile;
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        libraryState_ = LibraryState::Missing;
        logLine(std::string(SlaveShareLayout::libraryFile) + " not found!!!");
        UserNotifier::error(tr("DLL not found!!!"), SlaveShareLayout::libraryFile);
        return;
    }
    libraryState_ = LibraryState::Wrong;
    std::string why;
    if (!trustedLibraryFile(path, why)) {
        logLine("It's a dll but not the one i want! " + path + " " + why);
        return;
    }
    std::lock_guard<std::mutex> checked(checkedLibrariesMutex());
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        const char* error = dlerror();
        logLine("It's a dll but not the one i want! " + std::string(error ? error : path));
        return;
    }
    getInput_ = reinterpret_cast<float* (*)()>(dlsym(library_, "getInput"));
    getOutput_ = reinterpret_cast<float* (*)()>(dlsym(library_, "getOutput"));
    getKeys_ = reinterpret_cast<std::int32_t* (*)()>(dlsym(library_, "getKeys"));
    if (!getInput_ || !getOutput_ || !getKeys_) {
        unloadLibrary();
        logLine("It's a dll but not the one i want!");
        return;
    }
    logLine("GizmolShare connection made");
    std::vector<CheckedLibrary>& libraries = checkedLibraries();
    auto known = std::find_if(libraries.begin(), libraries.end(),
                              [this](const CheckedLibrary& library) { return library.handle == library_; });
    if (known != libraries.end()) {
        // Another link holds this library: its markers were checked when it was loaded.
        input_ = known->input;
        output_ = known->output;
        keys_ = known->keys;
        ++known->links;
    } else {
        input_ = getInput_();
        output_ = getOutput_();
        keys_ = getKeys_();
        bool marked = false;
        if (input_ && output_ && keys_ &&
            !guarded([&] {
                marked = input_[0] == SlaveShareLayout::inputMarker && output_[0] == SlaveShareLayout::outputMarker;
            }))
            marked = false;
        if (!marked) {
            unloadLibrary();
            logLine("GizmolShare wrong!!");
            return;
        }
        libraries.push_back(CheckedLibrary{library_, input_, output_, keys_, 1});
    }
    libraryState_ = LibraryState::Ready;
    for (int c = 0; c < SlaveShareLayout::channels; ++c) {
        inputChannels_[c] = hostInput_ + c * SlaveShareLayout::frames;
        outputChannels_[c] = hostOutput_ + c * SlaveShareLayout::frames;
    }
    logLine("GizmolShare mapping ok");
}

void SlaveComWin32Shared::unloadLibrary() {
    if (library_ && libraryState_ == LibraryState::Ready) {
        // (A library loadLibrary refuses was never Ready: it unloads it holding this lock.)
        std::lock_guard<std::mutex> checked(checkedLibrariesMutex());
        std::vector<CheckedLibrary>& libraries = checkedLibraries();
        auto known = std::find_if(libraries.begin(), libraries.end(),
                                  [this](const CheckedLibrary& library) { return library.handle == library_; });
        if (known != libraries.end() && --known->links == 0) libraries.erase(known);
    }
    if (library_) dlclose(library_);
    library_ = nullptr;
    getInput_ = getOutput_ = nullptr;
    getKeys_ = nullptr;
    input_ = output_ = nullptr;
    keys_ = nullptr;
    for (int c = 0; c < SlaveShareLayout::channels; ++c) inputChannels_[c] = outputChannels_[c] = nullptr;
    if (libraryState_ == LibraryState::Ready) libraryState_ = LibraryState::Wrong;
}

bool SlaveComWin32Shared::start() {
    logLine("SlaveComWin32Shared::start()");
    if (running()) return true;
    if (libraryState_ != LibraryState::Ready) {
        logLine("SlaveComWin32Shared: no usable " + std::string(SlaveShareLayout::libraryFile) +
                ", the link does not start");
        return false;
    }
    if (!areasWhole() || !guarded([this] {
            storeKey(keys_, SlaveShareLayout::keyCleared, 0);
            // A ready mark left by a run that was killed would tell a host that nobody answers yet.
            storeKey(keys_, SlaveShareLayout::keyLinkReady, 0);
            std::memset(output_, 0, SlaveShareLayout::audioAreaBytes);
        })) {
        logErrorLine("SlaveComWin32Shared: the shared areas are no longer whole (the host shrank them), "
                     "the link does not start");
        return false;
    }
    std::memset(hostInput_, 0, sizeof hostInput_);
    std::memset(hostOutput_, 0, sizeof hostOutput_);

    const std::string prefix = SlaveShareLayout::namePrefix();
    linkSemaphore_ = sharedSemaphoreCreate(0, 1, (prefix + SlaveShareLayout::linkSemaphore).c_str());
    hostSemaphore_ = sharedSemaphoreCreate(0, 1, (prefix + SlaveShareLayout::hostSemaphore).c_str());
    if (!linkSemaphore_ || !hostSemaphore_) {
        logErrorLine("SlaveComWin32Shared: the shared semaphores could not be made: " +
                     std::string(std::strerror(errno)));
        closeSemaphores();
        return false;
    }
    // A count left by a run that was killed would answer a block twice; the semaphore
    // holds one at most, unless another program made it with room for more.
    constexpr int mostLeftOver = 1;
    int leftOver = 0;
    while (leftOver <= mostLeftOver && sharedSemaphoreWait(linkSemaphore_, 0) == sharedSemaphoreSignalled)
        ++leftOver;
    if (leftOver > mostLeftOver) {
        logErrorLine("SlaveComWin32Shared: \"" + std::string(SlaveShareLayout::linkSemaphore) +
                     "\" holds more answers than the link ever gives: another program made it, "
                     "the link does not start");
        closeSemaphores();
        return false;
    }

    stopRequested_.store(false, std::memory_order_release);
    exchanges_.store(0, std::memory_order_release);
    try {
        thread_ = std::thread([this] { threadMain(); });
    } catch (const std::system_error&) {
        logLine("CreateThread failed!");
        closeSemaphores();
        return false;
    }
    running_.store(true, std::memory_order_release);
    logLine("CreateThread success, setting priority");
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
    if (pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &priority) != 0)
        logLine("SlaveComWin32Shared: real-time priority refused, the link runs at normal priority");
    return true;
}

bool SlaveComWin32Shared::stop() {
    if (!thread_.joinable()) return true;
    stopRequested_.store(true, std::memory_order_release);
    if (thread_.get_id() == std::this_thread::get_id()) return true;  // the thread ends by itself
    thread_.join();
    running_.store(false, std::memory_order_release);
    closeSemaphores();
    return true;
}

void SlaveComWin32Shared::closeSemaphores() {
    sharedSemaphoreClose(linkSemaphore_);
    sharedSemaphoreClose(hostSemaphore_);
    linkSemaphore_ = hostSemaphore_ = nullptr;
}

bool SlaveComWin32Shared::areasWhole() {
    if (!input_ || !output_ || !keys_) return false;
    return guarded([this] {
        constexpr std::size_t page = 4096;
        const auto* input = reinterpret_cast<const volatile unsigned char*>(input_);
        const auto* output = reinterpret_cast<const volatile unsigned char*>(output_);
        unsigned char sum = 0;
        for (std::size_t at = 0; at < SlaveShareLayout::audioAreaBytes; at += page) sum += input[at] + output[at];
        sum += input[SlaveShareLayout::audioAreaBytes - 1] + output[SlaveShareLayout::audioAreaBytes - 1];
        (void)loadKey(keys_, SlaveShareLayout::keyWords - 1);
        (void)sum;
    });
}

void SlaveComWin32Shared::reportBrokenHost() {
    ProcessingLog::logText("SlaveComWin32Shared: the host broke the shared areas, the link stops answering");
    DeviceCallbackState::reportFailure(DeviceCallbackState::FailureKind::Exception, brokenHostText);
}

void SlaveComWin32Shared::threadMain() {
    ProcessingLog::logText("Thread in");
    ProcessingLog::logText(device_ ? "SlaveDev passing OK" : "SlaveDev passing FAILED");
    ProcessingLog::log("connection detected from %s", devicePrefix_);
    ProcessingLog::logText("creating gizmolSlave");
    FaultGuard::prepareThread();  // before the first exchange: it allocates
    bool hostMapped = false;
    if (!guarded([this, &hostMapped] {
            storeKey(keys_, SlaveShareLayout::keyLinkReady, 1);
            hostMapped = loadKey(keys_, SlaveShareLayout::keyHostMapped) != 0;
        })) {
        reportBrokenHost();
        return;
    }

    if (!hostMapped) {
        // One pause for a host that is still mapping, not repeated.
        for (int i = 0; i < 100 && !stopRequested_.load(std::memory_order_acquire); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ProcessingLog::logText("host is NOT yet mapped");
    }
    ProcessingLog::logText("attaching to host");

    enum class State { Waiting, Running, TimedOut, Broken };
    State state = State::Waiting;
    bool answerBlocked = false;
    bool areasBroken = false;
    ProcessingLog::logText("waiting for a HOST slot");
    while (!stopRequested_.load(std::memory_order_acquire)) {
        const int result = sharedSemaphoreWait(hostSemaphore_, 100);
        if (result == sharedSemaphoreTimedOut) {
            if (state != State::TimedOut) ProcessingLog::logText("TIMEOUT");
            state = State::TimedOut;
            continue;
        }
        if (result != sharedSemaphoreSignalled) {
            if (state != State::Broken) ProcessingLog::logText("SlaveComWin32Shared: the host's semaphore is broken");
            state = State::Broken;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (state == State::Waiting)
            ProcessingLog::logText("connected: the host sent its first block");
        else if (state != State::Running)
            ProcessingLog::logText("the host resumed");
        state = State::Running;

        // The host's block in, the engine on the copies, the answer out; the key words
        // are read too, so that a host that broke any area is found at its next block.
        if (!guarded([this] {
                (void)loadKey(keys_, SlaveShareLayout::keyHostMapped);
                std::memcpy(hostInput_, input_, SlaveShareLayout::audioAreaBytes);
            })) {
            reportBrokenHost();
            areasBroken = true;
            break;
        }
        if (device_) device_->slaveCallback(inputChannels_, outputChannels_, SlaveShareLayout::frames);
        if (!guarded([this] { std::memcpy(output_, hostOutput_, SlaveShareLayout::audioAreaBytes); })) {
            reportBrokenHost();
            areasBroken = true;
            break;
        }
        exchanges_.fetch_add(1, std::memory_order_acq_rel);
        const bool released = sharedSemaphoreRelease(linkSemaphore_, 1, nullptr);
        if (!released && !answerBlocked)
            ProcessingLog::logText("SlaveComWin32Shared: the host does not take its answers");
        answerBlocked = !released;
    }
    // The areas outlive the link: a host that comes later must not take it for ready.
    if (!areasBroken && !guarded([this] { storeKey(keys_, SlaveShareLayout::keyLinkReady, 0); }))
        reportBrokenHost();
    ProcessingLog::logText("SlaveComWin32Shared: thread out");
}

}  // namespace sarnox
