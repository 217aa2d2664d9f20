// A counting semaphore shared between processes through named shared memory (the slave link's synchronisation).
#pragma once

#include <cstdint>

namespace sarnox {

/// The 20-byte record both processes read and write, at the start of the
/// shared memory "/QRX_MSECT_MMF_<name>". Every change of waiters and count
/// happens while lock is held.
struct SharedSemaphoreRecord {
    std::int32_t initialised;  ///< 0 until the creating process has filled the record, then 1
    std::int32_t lock;         ///< 0 free, 1 held (taken by atomic exchange)
    std::int32_t waiters;      ///< waits announced and not yet signalled
    std::int32_t count;        ///< the semaphore's value
    std::int32_t maximum;
};
static_assert(sizeof(SharedSemaphoreRecord) == 20, "the shared record is 20 bytes");

/// The whole shared memory: the record, then what makes the semaphore safe
/// on Linux.
struct SharedSemaphoreMemory {
    SharedSemaphoreRecord record;
    /// Process id of the lock's holder, to break the lock of a dead holder: 0
    /// while free or before the holder wrote it, minus the id while a process
    /// takes over the lock of a dead one.
    std::int32_t lockOwner;
    std::uint32_t event;  ///< the wake-up event (1 set, 0 reset), a futex word
    /// When the holder started (clock ticks since boot, low 32 bits; 0
    /// unknown), written before lockOwner: a process id used again by a
    /// newer process is not taken for the holder.
    std::uint32_t lockOwnerStart;
    std::int32_t reserved[9];
};
static_assert(sizeof(SharedSemaphoreMemory) == 68, "the shared memory layout is fixed");

/// One process's handle of a shared semaphore.
struct SharedSemaphore;

/// Results of sharedSemaphoreWait.
constexpr int sharedSemaphoreSignalled = 0;    ///< WAIT_OBJECT_0
constexpr int sharedSemaphoreTimedOut = 0x102; ///< WAIT_TIMEOUT
constexpr int sharedSemaphoreFailed = -1;      ///< WAIT_FAILED: the shared memory is no longer whole (errno EPROTO)

/// Longest time a release, or a wait of less, waits for the record's lock:
/// its holder keeps it only for a few instructions.
constexpr int sharedSemaphoreLockMilliseconds = 1000;

/// Longest name accepted.
constexpr int sharedSemaphoreMaxNameLength = 128;

/// Opens the semaphore of a name, making it with the initial count and the
/// maximum when no live process has it open (a record left by a process
/// that has ended is made again); a process that attaches to an existing one
/// writes "<name> ALReady exists" and keeps its count and maximum. A null
/// name makes a semaphore shared only with child processes forked later.
/// Null, with errno EINVAL, when maximum <= 0, maximum < initial, initial < 0,
/// or the name is longer than 128 characters or holds a "/"; null with
/// errno set when the shared memory cannot be made or another process does
/// not finish making it within two seconds. Any thread.
SharedSemaphore* sharedSemaphoreCreate(int initial, int maximum, const char* name);

/// Takes one count, waiting up to milliseconds (0 or below: no wait) for a
/// release. Returns sharedSemaphoreSignalled, or sharedSemaphoreTimedOut
/// when no count came in time or the record's lock stayed held by a live
/// process (for at least sharedSemaphoreLockMilliseconds), or
/// sharedSemaphoreFailed when another process shrank the shared memory.
/// Any thread but the GUI thread (it blocks).
int sharedSemaphoreWait(SharedSemaphore* semaphore, int milliseconds);

/// Adds n to the count and wakes up to n waiters; previous (when given) gets
/// the count before. False, changing nothing: errno EINVAL when n is
/// negative or the count would pass the maximum, ETIMEDOUT when the record's
/// lock stayed held by a live process for sharedSemaphoreLockMilliseconds,
/// EPROTO when another process shrank the shared memory. Any thread.
bool sharedSemaphoreRelease(SharedSemaphore* semaphore, int n, int* previous);

/// Closes this process's handle (null is ignored); the last process to close
/// a named semaphore removes its name. A process that ends closes its
/// handles implicitly. Any thread, once no other thread uses the handle.
void sharedSemaphoreClose(SharedSemaphore* semaphore);

}  // namespace sarnox
