// The libsndfile functions the program calls, loaded from libsndfile.so.1 on the first one (see DelayLoadedLibrary).
//
// With it load its codecs (FLAC, Vorbis, Opus, MPEG): none of them at start.
// Every call but a few questions about the library itself needs an open file,
// and files are opened off the processing thread, so the load never happens
// there. Hidden definitions: libsndfile's own calls stay inside it.
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>

#include "platform/DelayLoadedLibrary.h"

namespace sndfile_functions {
int closeAndFail(int fd, int closeDescriptor);
int copyErrorText(char* text, size_t size);
}  // namespace sndfile_functions

#define GIZMOL_SNDFILE_FORWARDED(F)                                                                             \
    F(sf_open, nullptr, (const char* path, int mode, SF_INFO* info), (path, mode, info))                        \
    F(sf_open_fd, (closeAndFail(fd, closeDescriptor), nullptr), (int fd, int mode, SF_INFO* info, int closeDescriptor), \
      (fd, mode, info, closeDescriptor))                                                                        \
    F(sf_close, SF_ERR_SYSTEM, (SNDFILE * file), (file))                                                        \
    F(sf_command, SF_ERR_SYSTEM, (SNDFILE * file, int command, void* data, int size), (file, command, data, size)) \
    F(sf_strerror, library().errorText().c_str(), (SNDFILE * file), (file))                                     \
    F(sf_error_str, copyErrorText(text, size), (SNDFILE * file, char* text, size_t size), (file, text, size))    \
    F(sf_perror, SF_ERR_SYSTEM, (SNDFILE * file), (file))                                                       \
    F(sf_seek, -1, (SNDFILE * file, sf_count_t frames, int whence), (file, frames, whence))                     \
    F(sf_read_float, 0, (SNDFILE * file, float* samples, sf_count_t count), (file, samples, count))             \
    F(sf_readf_float, 0, (SNDFILE * file, float* samples, sf_count_t frames), (file, samples, frames))          \
    F(sf_write_float, 0, (SNDFILE * file, const float* samples, sf_count_t count), (file, samples, count))      \
    F(sf_writef_float, 0, (SNDFILE * file, const float* samples, sf_count_t frames), (file, samples, frames))   \
    F(sf_write_sync, void(), (SNDFILE * file), (file))

#define GIZMOL_SNDFILE_RESOLVED(R)

GIZMOL_DELAY_LOADED_LIBRARY(sndfile_functions, "libsndfile.so.1", GIZMOL_SNDFILE_FORWARDED, GIZMOL_SNDFILE_RESOLVED,
                            nullptr)

namespace sndfile_functions {

/// What sf_open_fd does with the descriptor when it fails.
int closeAndFail(int fd, int closeDescriptor) {
    if (closeDescriptor) ::close(fd);
    return 0;
}

int copyErrorText(char* text, size_t size) {
    if (text && size > 0) std::snprintf(text, size, "%s", library().errorText().c_str());
    return 0;
}

}  // namespace sndfile_functions
