// libGizmolShare.so: the companion library that a host program and the slave link both load to share three areas.
//
// Each time the library is loaded into a process it maps the three areas as POSIX
// shared memory named after the user ("/<prefix>GizmolShare_<uid>_in", "_out",
// "_keys", mode 0600), makes them when missing and writes the two markers into the
// audio areas; unloading it unmaps them. So a process that loads the library again
// after closing it (a slave device made after another was deleted) finds the
// markers again, whatever audio overwrote them meanwhile. The library keeps no
// symbol that would pin it in memory: it is built without unique symbols, and its
// state has internal linkage only.
//
// An area left by a run that was killed is simply used again (grown to its size
// when it is short). An area owned by another user, open to others, or that cannot
// be given its size is never mapped: every lookup then answers null.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "io/devices/SlaveShareLayout.h"

namespace {

using sarnox::SlaveShareLayout;

void* mapArea(const std::string& name, std::size_t bytes) {
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat info {};
    void* area = nullptr;
    if (fstat(fd, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0 &&
        (static_cast<std::size_t>(info.st_size) >= bytes || ftruncate(fd, static_cast<off_t>(bytes)) == 0)) {
        area = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (area == MAP_FAILED) area = nullptr;
    }
    // The size once more, right before the markers go in: a short area would fault.
    if (area && (fstat(fd, &info) != 0 || static_cast<std::size_t>(info.st_size) < bytes)) {
        munmap(area, bytes);
        area = nullptr;
    }
    close(fd);
    return area;
}

float* inputArea = nullptr;
float* outputArea = nullptr;
std::int32_t* keyArea = nullptr;

void unmapAreas() {
    if (inputArea) munmap(inputArea, SlaveShareLayout::audioAreaBytes);
    if (outputArea) munmap(outputArea, SlaveShareLayout::audioAreaBytes);
    if (keyArea) munmap(keyArea, SlaveShareLayout::keyAreaBytes);
    inputArea = outputArea = nullptr;
    keyArea = nullptr;
}

__attribute__((constructor)) void mapAreasOnLoad() {
    const std::string base =
        "/" + SlaveShareLayout::namePrefix() + "GizmolShare_" + std::to_string(static_cast<long>(geteuid()));
    inputArea = static_cast<float*>(mapArea(base + "_in", SlaveShareLayout::audioAreaBytes));
    outputArea = static_cast<float*>(mapArea(base + "_out", SlaveShareLayout::audioAreaBytes));
    keyArea = static_cast<std::int32_t*>(mapArea(base + "_keys", SlaveShareLayout::keyAreaBytes));
    if (!inputArea || !outputArea || !keyArea) {
        unmapAreas();
        return;
    }
    inputArea[0] = SlaveShareLayout::inputMarker;
    outputArea[0] = SlaveShareLayout::outputMarker;
}

__attribute__((destructor)) void unmapAreasOnUnload() { unmapAreas(); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) float* getInput() { return inputArea; }
__attribute__((visibility("default"))) float* getOutput() { return outputArea; }
__attribute__((visibility("default"))) std::int32_t* getKeys() { return keyArea; }

}
