// Tests of the cross-process semaphore.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/SharedSemaphore.h"

namespace sarnox {
namespace {

/// A name no other test run uses.
std::string uniqueName(const char* what) { return std::string("gizmolTest_") + std::to_string(getpid()) + "_" + what; }

/// Runs body in a child process; returns its exit code (-1 when it did not exit normally).
template <typename Body>
int inChildProcess(Body body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool nameExists(const std::string& name) {
    int fd = shm_open(("/QRX_MSECT_MMF_" + name).c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}

TEST(SharedSemaphoreTest, RefusesInvalidParameters) {
    struct Case {
        int initial, maximum;
        std::string name;
    };
    const Case cases[] = {{2, 1, "a"}, {0, 0, "a"}, {-1, 1, "a"}, {0, 1, std::string(129, 'n')}, {0, 1, "a/b"}};
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(sharedSemaphoreCreate(c.initial, c.maximum, c.name.c_str()), nullptr) << c.initial << " " << c.maximum;
        EXPECT_EQ(errno, EINVAL);
    }
    SharedSemaphore* longest = sharedSemaphoreCreate(0, 1, uniqueName(std::string(100, 'n').c_str()).substr(0, 128).c_str());
    EXPECT_NE(longest, nullptr);
    sharedSemaphoreClose(longest);
}

TEST(SharedSemaphoreTest, WaitTakesACountOrTimesOut) {
    std::string name = uniqueName("wait");
    SharedSemaphore* semaphore = sharedSemaphoreCreate(1, 2, name.c_str());
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 1000), sharedSemaphoreSignalled);
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 5), sharedSemaphoreTimedOut);
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 0), sharedSemaphoreTimedOut);
    int previous = -1;
    EXPECT_TRUE(sharedSemaphoreRelease(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 0), sharedSemaphoreSignalled);
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 0), sharedSemaphoreSignalled);
    sharedSemaphoreClose(semaphore);
    EXPECT_FALSE(nameExists(name));  // the last close removes the name
}

TEST(SharedSemaphoreTest, ReleasePastTheMaximumFailsAndChangesNothing) {
    SharedSemaphore* semaphore = sharedSemaphoreCreate(1, 1, uniqueName("max").c_str());
    ASSERT_NE(semaphore, nullptr);
    int previous = -1;
    errno = 0;
    EXPECT_FALSE(sharedSemaphoreRelease(semaphore, 1, &previous));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(sharedSemaphoreRelease(semaphore, -1, nullptr));
    EXPECT_TRUE(sharedSemaphoreRelease(semaphore, 0, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 0), sharedSemaphoreSignalled);
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 0), sharedSemaphoreTimedOut);
    sharedSemaphoreClose(semaphore);
}

TEST(SharedSemaphoreTest, SecondProcessAttachesAndKeepsTheCount) {
    std::string name = uniqueName("attach");
    SharedSemaphore* semaphore = sharedSemaphoreCreate(3, 5, name.c_str());
    ASSERT_NE(semaphore, nullptr);
    int childSaw = inChildProcess([&] {
        SharedSemaphore* attached = sharedSemaphoreCreate(0, 1, name.c_str());
        if (!attached) return 100;
        int previous = -1;
        if (!sharedSemaphoreRelease(attached, 2, &previous)) return 101;  // maximum 5 still holds
        return previous;
    });
    EXPECT_EQ(childSaw, 3);
    int previous = -1;
    EXPECT_TRUE(sharedSemaphoreRelease(semaphore, 0, &previous));
    EXPECT_EQ(previous, 5);
    sharedSemaphoreClose(semaphore);
}

TEST(SharedSemaphoreTest, TwoProcessesHandOverBlocks) {
    // As the slave link does: one side releases "go", the other waits for it,
    // processes and releases "done".
    std::string go = uniqueName("go");
    std::string done = uniqueName("done");
    SharedSemaphore* goSemaphore = sharedSemaphoreCreate(0, 1, go.c_str());
    SharedSemaphore* doneSemaphore = sharedSemaphoreCreate(0, 1, done.c_str());
    ASSERT_NE(goSemaphore, nullptr);
    ASSERT_NE(doneSemaphore, nullptr);
    const int rounds = 50;
    pid_t child = fork();
    if (child == 0) {
        SharedSemaphore* childGo = sharedSemaphoreCreate(0, 1, go.c_str());
        SharedSemaphore* childDone = sharedSemaphoreCreate(0, 1, done.c_str());
        if (!childGo || !childDone) _exit(100);
        for (int i = 0; i < rounds; ++i) {
            if (sharedSemaphoreWait(childGo, 10000) != sharedSemaphoreSignalled) _exit(101);
            if (!sharedSemaphoreRelease(childDone, 1, nullptr)) _exit(102);
        }
        _exit(0);
    }
    int handedOver = 0;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(sharedSemaphoreRelease(goSemaphore, 1, nullptr));
        if (sharedSemaphoreWait(doneSemaphore, 10000) == sharedSemaphoreSignalled) ++handedOver;
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(handedOver, rounds);
    sharedSemaphoreClose(goSemaphore);
    sharedSemaphoreClose(doneSemaphore);
}

TEST(SharedSemaphoreTest, RecordOfAnEndedProcessIsMadeAgain) {
    std::string name = uniqueName("stale");
    // The child makes the semaphore with nothing to take and dies without
    // closing, in the middle of holding the record lock.
    int exitCode = inChildProcess([&] {
        SharedSemaphore* semaphore = sharedSemaphoreCreate(0, 1, name.c_str());
        if (!semaphore) return 100;
        int fd = shm_open(("/QRX_MSECT_MMF_" + name).c_str(), O_RDWR, 0);
        auto* memory = static_cast<SharedSemaphoreMemory*>(
            mmap(nullptr, sizeof(SharedSemaphoreMemory), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        memory->record.lock = 1;
        memory->lockOwner = getpid();
        memory->record.waiters = 7;
        return 0;
    });
    ASSERT_EQ(exitCode, 0);
    ASSERT_TRUE(nameExists(name));
    SharedSemaphore* semaphore = sharedSemaphoreCreate(1, 1, name.c_str());
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 0), sharedSemaphoreSignalled);
    sharedSemaphoreClose(semaphore);
}

TEST(SharedSemaphoreTest, LockOfAProcessKilledWhileHoldingItIsTakenOver) {
    std::string name = uniqueName("killed");
    SharedSemaphore* semaphore = sharedSemaphoreCreate(0, 2, name.c_str());
    ASSERT_NE(semaphore, nullptr);
    int fd = shm_open(("/QRX_MSECT_MMF_" + name).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    auto* memory = static_cast<SharedSemaphoreMemory*>(
        mmap(nullptr, sizeof(SharedSemaphoreMemory), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    // A child takes the record lock as the semaphore does and is killed.
    pid_t child = fork();
    if (child == 0) {
        __atomic_exchange_n(&memory->record.lock, 1, __ATOMIC_ACQUIRE);
        __atomic_store_n(&memory->lockOwner, static_cast<std::int32_t>(getpid()), __ATOMIC_RELEASE);
        for (;;) pause();
    }
    while (__atomic_load_n(&memory->lockOwner, __ATOMIC_ACQUIRE) != child) sched_yield();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(sharedSemaphoreRelease(semaphore, 1, nullptr));
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 0), sharedSemaphoreSignalled);
    EXPECT_EQ(memory->record.lock, 0);
    munmap(memory, sizeof(SharedSemaphoreMemory));
    sharedSemaphoreClose(semaphore);
}

/// The record of a named semaphore, mapped a second time.
SharedSemaphoreMemory* mapRecord(const std::string& name) {
    int fd = shm_open(("/QRX_MSECT_MMF_" + name).c_str(), O_RDWR, 0);
    if (fd < 0) return nullptr;
    void* address = mmap(nullptr, sizeof(SharedSemaphoreMemory), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return address == MAP_FAILED ? nullptr : static_cast<SharedSemaphoreMemory*>(address);
}

/// Runs body in a child process that a hang or a signal cannot keep from reporting: 0 when body passed.
template <typename Body>
int inGuardedChild(Body body) {
    return inChildProcess([&] {
        alarm(30);  // a hang ends the child, and the test fails
        return body();
    });
}

TEST(SharedSemaphoreTest, ALockHeldByALiveProcessEndsWaitAndReleaseAtTheirDeadline) {
    std::string name = uniqueName("held");
    SharedSemaphore* semaphore = sharedSemaphoreCreate(1, 2, name.c_str());
    ASSERT_NE(semaphore, nullptr);
    SharedSemaphoreMemory* memory = mapRecord(name);
    ASSERT_NE(memory, nullptr);
    // A live child holds the record lock and never lets go.
    pid_t holder = fork();
    if (holder == 0) {
        __atomic_exchange_n(&memory->record.lock, 1, __ATOMIC_ACQUIRE);
        __atomic_store_n(&memory->lockOwner, static_cast<std::int32_t>(getpid()), __ATOMIC_RELEASE);
        for (;;) pause();
    }
    while (__atomic_load_n(&memory->lockOwner, __ATOMIC_ACQUIRE) != holder) sched_yield();

    EXPECT_EQ(inGuardedChild([&] {
                  if (sharedSemaphoreWait(semaphore, 10) != sharedSemaphoreTimedOut) return 1;
                  errno = 0;
                  if (sharedSemaphoreRelease(semaphore, 1, nullptr) || errno != ETIMEDOUT) return 2;
                  return 0;
              }),
              0);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(memory->record.count, 1);  // nothing changed meanwhile
    munmap(memory, sizeof(SharedSemaphoreMemory));
    sharedSemaphoreClose(semaphore);
}

TEST(SharedSemaphoreTest, AProcessIdUsedAgainIsNotTakenForTheLocksHolder) {
    std::string name = uniqueName("recycled");
    SharedSemaphore* semaphore = sharedSemaphoreCreate(0, 2, name.c_str());
    ASSERT_NE(semaphore, nullptr);
    SharedSemaphoreMemory* memory = mapRecord(name);
    ASSERT_NE(memory, nullptr);
    // The holder ended; its id now names this (live) process, which started at another time.
    __atomic_exchange_n(&memory->record.lock, 1, __ATOMIC_ACQUIRE);
    memory->lockOwnerStart = 12345;
    __atomic_store_n(&memory->lockOwner, static_cast<std::int32_t>(getpid()), __ATOMIC_RELEASE);

    EXPECT_EQ(inGuardedChild([&] {
                  if (!sharedSemaphoreRelease(semaphore, 1, nullptr)) return 1;
                  return sharedSemaphoreWait(semaphore, 0) == sharedSemaphoreSignalled ? 0 : 2;
              }),
              0);
    EXPECT_EQ(memory->record.lock, 0);
    munmap(memory, sizeof(SharedSemaphoreMemory));
    sharedSemaphoreClose(semaphore);
}

TEST(SharedSemaphoreTest, SharedMemoryShrunkByAnotherProcessIsReportedNotTouched) {
    std::string name = uniqueName("shrunk");
    SharedSemaphore* semaphore = sharedSemaphoreCreate(1, 2, name.c_str());
    ASSERT_NE(semaphore, nullptr);
    int fd = shm_open(("/QRX_MSECT_MMF_" + name).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 0), 0);
    close(fd);
    // A SIGBUS ends the child, and the test fails.
    EXPECT_EQ(inGuardedChild([&] {
                  errno = 0;
                  if (sharedSemaphoreWait(semaphore, 10) != sharedSemaphoreFailed || errno != EPROTO) return 1;
                  errno = 0;
                  if (sharedSemaphoreRelease(semaphore, 1, nullptr) || errno != EPROTO) return 2;
                  return 0;
              }),
              0);
    sharedSemaphoreClose(semaphore);
}

TEST(SharedSemaphoreTest, UnnamedSemaphoreIsSharedWithForkedChildren) {
    SharedSemaphore* semaphore = sharedSemaphoreCreate(0, 1, nullptr);
    ASSERT_NE(semaphore, nullptr);
    int result = inChildProcess([&] { return sharedSemaphoreRelease(semaphore, 1, nullptr) ? 0 : 1; });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sharedSemaphoreWait(semaphore, 1000), sharedSemaphoreSignalled);
    sharedSemaphoreClose(semaphore);
}

}  // namespace
}  // namespace sarnox
