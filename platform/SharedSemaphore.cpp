// A counting semaphore shared between processes through named shared memory (the slave link's synchronisation).
//
// Implementation notes: the record's lifetime follows the processes that use
// it, as a named kernel object's would. Each process keeps an open file
// description of the shared memory with a shared open-file-description lock
// (F_OFD_SETLK) on it; the kernel drops that lock when the process ends. A
// process that gets the exclusive lock is the only user: it (re)initialises
// the record, then converts its lock to shared, which is atomic, so an
// attaching process that waits for a shared lock sees a complete record. The
// last process to close gets the exclusive lock again and unlinks the name;
// an attaching process that finds its inode unlinked starts over.
//
// The record lock is a spin lock on the record's lock word; its holder's
// process id and start time sit beside it, so that a process killed while
// holding it does not block the others: a waiter that finds the holder gone
// (or its id used by a newer process) takes the lock over. Every wait for the
// lock has a deadline. The event is a futex word in the same shared memory.
// Before each use of a named record, its size is checked: a mapping another
// process shrank would raise SIGBUS.
#include "platform/SharedSemaphore.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Log.h"

namespace sarnox {

struct SharedSemaphore {
    int fd = -1;  // -1 for an unnamed semaphore
    SharedSemaphoreMemory* memory = nullptr;
    std::string path;
};

namespace {

constexpr std::size_t mappingSize = sizeof(SharedSemaphoreMemory);
constexpr std::int64_t attachTimeoutNanos = 2000000000;  // for another process to finish making the record
constexpr std::int64_t ownerlessLockTimeoutNanos = 1000000000;
constexpr std::int64_t lockTimeoutNanos = std::int64_t(sharedSemaphoreLockMilliseconds) * 1000000;

std::int64_t semaphoreClockNanos() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void pause(std::int64_t nanos) {
    timespec interval{static_cast<time_t>(nanos / 1000000000), static_cast<long>(nanos % 1000000000)};
    nanosleep(&interval, nullptr);
}

bool processAlive(std::int32_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

/// Sets or converts this file description's lock on the first byte without waiting.
bool lockFile(int fd, short type) {
    struct flock region {};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &region) == 0;
}

// Record lock ---------------------------------------------------------------

/// When the process started (clock ticks since boot, low 32 bits); 0 when unknown.
std::uint32_t processStartTime(std::int32_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[1024];
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0) return 0;
    text[length] = '\0';
    // The name in parentheses may hold anything; the fields follow the last ')'.
    const char* field = std::strrchr(text, ')');
    if (!field) return 0;
    // Field 3 (the state) follows; the start time is field 22.
    for (int n = 2; n < 22 && field; ++n) field = std::strchr(field + 1, ' ');
    if (!field) return 0;
    return static_cast<std::uint32_t>(std::strtoull(field + 1, nullptr, 10));
}

std::uint32_t ownStartTime() {
    static const std::uint32_t start = processStartTime(static_cast<std::int32_t>(getpid()));
    return start;
}

/// True when the process that wrote owner and start is still running.
bool holderAlive(std::int32_t owner, std::uint32_t start) {
    if (!processAlive(owner)) return false;
    const std::uint32_t now = start != 0 ? processStartTime(owner) : 0;
    return now == 0 || now == start;  // unknown: taken for alive
}

/// Marks the lock as this process's: the start time first, then the id.
void claimLock(SharedSemaphoreMemory* memory, std::int32_t self) {
    __atomic_store_n(&memory->lockOwnerStart, ownStartTime(), __ATOMIC_RELAXED);
    __atomic_store_n(&memory->lockOwner, self, __ATOMIC_RELEASE);
}

/// Takes the record lock; false when the deadline passes with the lock held by a live process.
bool takeLock(SharedSemaphoreMemory* memory, std::int64_t deadlineNanos) {
    SharedSemaphoreRecord& record = memory->record;
    const std::int32_t self = static_cast<std::int32_t>(getpid());
    std::int64_t ownerlessSince = 0;
    std::int32_t ownerlessValue = 0;
    for (unsigned spins = 0;; ++spins) {
        if (__atomic_exchange_n(&record.lock, 1, __ATOMIC_ACQUIRE) == 0) break;
        sched_yield();
        if ((spins & 255) != 255) continue;
        const std::int64_t now = semaphoreClockNanos();
        // Held for a while: is the holder still there? (Asked before the
        // deadline counts, so a slow machine still recovers a dead holder's lock.)
        std::int32_t owner = __atomic_load_n(&memory->lockOwner, __ATOMIC_ACQUIRE);
        if (owner > 0) {
            ownerlessSince = 0;
            const std::uint32_t start = __atomic_load_n(&memory->lockOwnerStart, __ATOMIC_RELAXED);
            if (owner != self && !holderAlive(owner, start) &&
                __atomic_compare_exchange_n(&memory->lockOwner, &owner, -self, false, __ATOMIC_ACQ_REL,
                                            __ATOMIC_ACQUIRE)) {
                break;  // took over the lock of a process that has ended
            }
        } else {
            // Held without a known owner: a holder ended between taking the
            // lock and writing its id (0), or while taking over another's (its
            // id negated), or is about to write it.
            if (ownerlessSince == 0 || owner != ownerlessValue) {
                ownerlessSince = now;
                ownerlessValue = owner;
            } else if (now - ownerlessSince > ownerlessLockTimeoutNanos &&
                       __atomic_compare_exchange_n(&memory->lockOwner, &owner, -self, false, __ATOMIC_ACQ_REL,
                                                   __ATOMIC_ACQUIRE)) {
                break;
            }
        }
        if (now > deadlineNanos) return false;
    }
    claimLock(memory, self);
    return true;
}

void releaseLock(SharedSemaphoreMemory* memory) {
    __atomic_store_n(&memory->lockOwner, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&memory->record.lock, 0, __ATOMIC_RELEASE);
}

/// False (errno EPROTO) when another process shrank the named shared memory
/// below the record: touching the mapping would raise SIGBUS.
bool memoryWhole(const SharedSemaphore* semaphore) {
    if (semaphore->fd < 0) return true;
    struct stat status;
    if (fstat(semaphore->fd, &status) == 0 && static_cast<std::size_t>(status.st_size) >= mappingSize) return true;
    errno = EPROTO;
    return false;
}

// Event ---------------------------------------------------------------------

long futex(std::uint32_t* word, int operation, std::uint32_t value, const timespec* timeout) {
    return syscall(SYS_futex, word, operation, value, timeout, nullptr, 0);
}

void setEvent(SharedSemaphoreMemory* memory) {
    __atomic_store_n(&memory->event, 1u, __ATOMIC_RELEASE);
    futex(&memory->event, FUTEX_WAKE, 1, nullptr);
}

void resetEvent(SharedSemaphoreMemory* memory) { __atomic_store_n(&memory->event, 0u, __ATOMIC_RELEASE); }

/// Waits until the event is set or the time is up; false when the time is up.
bool waitEvent(SharedSemaphoreMemory* memory, std::int64_t deadlineNanos) {
    for (;;) {
        if (__atomic_load_n(&memory->event, __ATOMIC_ACQUIRE) != 0) return true;
        const std::int64_t remaining = deadlineNanos - semaphoreClockNanos();
        if (remaining <= 0) return false;
        timespec timeout{static_cast<time_t>(remaining / 1000000000), static_cast<long>(remaining % 1000000000)};
        long result = futex(&memory->event, FUTEX_WAIT, 0u, &timeout);
        if (result == 0) return true;  // woken (possibly spuriously: the caller checks the count again)
        if (errno == ETIMEDOUT) return false;
        // EAGAIN: the event was set before we slept; EINTR: look again.
    }
}

void initialiseRecord(SharedSemaphoreMemory* memory, int initial, int maximum) {
    std::memset(memory, 0, sizeof *memory);
    memory->record.count = initial;
    memory->record.maximum = maximum;
    __atomic_exchange_n(&memory->record.initialised, 1, __ATOMIC_ACQ_REL);
}

/// Opens or makes the named record. Null with errno set on failure.
SharedSemaphore* openNamed(int initial, int maximum, const char* name) {
    const std::string path = std::string("/QRX_MSECT_MMF_") + name;
    const std::int64_t giveUp = semaphoreClockNanos() + attachTimeoutNanos;
    for (;;) {
        int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return nullptr;
        auto fail = [fd]() -> SharedSemaphore* {
            int error = errno;
            close(fd);
            errno = error;
            return nullptr;
        };

        const bool onlyUser = lockFile(fd, F_WRLCK);
        if (!onlyUser) {
            // Others use it, or one is making it: wait for a shared lock.
            while (!lockFile(fd, F_RDLCK)) {
                if (errno != EAGAIN && errno != EACCES) return fail();
                if (semaphoreClockNanos() > giveUp) {
                    errno = ETIMEDOUT;
                    return fail();
                }
                pause(1000000);
            }
        }
        struct stat status;
        if (fstat(fd, &status) != 0) return fail();
        if (status.st_nlink == 0) {  // its last user removed it meanwhile: start over
            close(fd);
            continue;
        }
        if (onlyUser && ftruncate(fd, static_cast<off_t>(mappingSize)) != 0) return fail();
        if (!onlyUser && static_cast<std::size_t>(status.st_size) < mappingSize) {
            errno = EPROTO;  // held by something that is not one of our semaphores
            return fail();
        }
        void* address = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (address == MAP_FAILED) return fail();
        auto* memory = static_cast<SharedSemaphoreMemory*>(address);

        if (onlyUser) {
            // No live process has it open: whatever the record holds is left
            // over from processes that have ended.
            initialiseRecord(memory, initial, maximum);
            lockFile(fd, F_RDLCK);  // atomic conversion: attaching processes may now read it
        } else {
            logLine(std::string(name) + " ALReady exists");
            while (__atomic_load_n(&memory->record.initialised, __ATOMIC_ACQUIRE) == 0) {
                if (semaphoreClockNanos() > giveUp) {
                    munmap(address, mappingSize);
                    errno = ETIMEDOUT;
                    return fail();
                }
                pause(1000000);
            }
        }
        auto* semaphore = new SharedSemaphore;
        semaphore->fd = fd;
        semaphore->memory = memory;
        semaphore->path = path;
        return semaphore;
    }
}

}  // namespace

SharedSemaphore* sharedSemaphoreCreate(int initial, int maximum, const char* name) {
    if (maximum <= 0 || maximum < initial || initial < 0 ||
        (name && (std::strlen(name) > static_cast<std::size_t>(sharedSemaphoreMaxNameLength) ||
                  std::strchr(name, '/')))) {
        errno = EINVAL;
        return nullptr;
    }
    if (name) return openNamed(initial, maximum, name);

    void* address = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) return nullptr;
    auto* semaphore = new SharedSemaphore;
    semaphore->memory = static_cast<SharedSemaphoreMemory*>(address);
    initialiseRecord(semaphore->memory, initial, maximum);
    return semaphore;
}

int sharedSemaphoreWait(SharedSemaphore* semaphore, int milliseconds) {
    SharedSemaphoreMemory* memory = semaphore->memory;
    SharedSemaphoreRecord& record = memory->record;
    const std::int64_t start = semaphoreClockNanos();
    const std::int64_t deadline = start + (milliseconds > 0 ? std::int64_t(milliseconds) * 1000000 : 0);
    const std::int64_t lockDeadline = std::max(deadline, start + lockTimeoutNanos);
    for (;;) {
        if (!memoryWhole(semaphore)) return sharedSemaphoreFailed;
        if (!takeLock(memory, lockDeadline)) return sharedSemaphoreTimedOut;
        if (record.count > 0) {
            --record.count;
            releaseLock(memory);
            return sharedSemaphoreSignalled;
        }
        // Announce the wait; a release signals the event for each announced
        // waiter. A wait that times out stays announced: an extra wake-up
        // later costs one look at the count, a missed one would cost a wait.
        ++record.waiters;
        resetEvent(memory);
        releaseLock(memory);
        if (!waitEvent(memory, deadline)) return sharedSemaphoreTimedOut;
    }
}

bool sharedSemaphoreRelease(SharedSemaphore* semaphore, int n, int* previous) {
    SharedSemaphoreMemory* memory = semaphore->memory;
    SharedSemaphoreRecord& record = memory->record;
    if (!memoryWhole(semaphore)) return false;
    if (!takeLock(memory, semaphoreClockNanos() + lockTimeoutNanos)) {
        errno = ETIMEDOUT;
        return false;
    }
    if (previous) *previous = record.count;
    if (n < 0 || static_cast<std::int64_t>(record.count) + n > record.maximum) {
        releaseLock(memory);
        errno = EINVAL;
        return false;
    }
    record.count += n;
    for (int i = 0; i < n && record.waiters > 0; ++i) {
        --record.waiters;
        setEvent(memory);
    }
    releaseLock(memory);
    return true;
}

void sharedSemaphoreClose(SharedSemaphore* semaphore) {
    if (!semaphore) return;
    munmap(semaphore->memory, mappingSize);
    if (semaphore->fd >= 0) {
        if (lockFile(semaphore->fd, F_WRLCK)) shm_unlink(semaphore->path.c_str());  // the last user
        close(semaphore->fd);
    }
    delete semaphore;
}

}  // namespace sarnox
