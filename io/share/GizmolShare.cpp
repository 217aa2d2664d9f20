// libGizmolShare.so: the companion library that a host program and the slave link both load to share three areas.
//
// Each lookup maps, on the first call in a process, the three areas as POSIX
// shared memory named after the user ("/<prefix>GizmolShare_<uid>_in", "_out",
// "_keys", mode 0600), makes them when missing and writes the two markers into
// the audio areas. An area left by a run that was killed is simply used again
// (grown to its size when it is short). An area owned by another user is never
// mapped: every lookup then answers null.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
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
    close(fd);
    return area;
}

struct Areas {
    float* input = nullptr;
    float* output = nullptr;
    std::int32_t* keys = nullptr;
};

Areas& areas() {
    static Areas mapped;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string base =
            "/" + SlaveShareLayout::namePrefix() + "GizmolShare_" + std::to_string(static_cast<long>(geteuid()));
        void* input = mapArea(base + "_in", SlaveShareLayout::audioAreaBytes);
        void* output = mapArea(base + "_out", SlaveShareLayout::audioAreaBytes);
        void* keys = mapArea(base + "_keys", SlaveShareLayout::keyAreaBytes);
        if (!input || !output || !keys) {
            if (input) munmap(input, SlaveShareLayout::audioAreaBytes);
            if (output) munmap(output, SlaveShareLayout::audioAreaBytes);
            if (keys) munmap(keys, SlaveShareLayout::keyAreaBytes);
            return;
        }
        mapped.input = static_cast<float*>(input);
        mapped.output = static_cast<float*>(output);
        mapped.keys = static_cast<std::int32_t*>(keys);
        mapped.input[0] = SlaveShareLayout::inputMarker;
        mapped.output[0] = SlaveShareLayout::outputMarker;
    });
    return mapped;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) float* getInput() { return areas().input; }
__attribute__((visibility("default"))) float* getOutput() { return areas().output; }
__attribute__((visibility("default"))) std::int32_t* getKeys() { return areas().keys; }

}
