// The shared-memory areas and names that the slave link and the companion library (libGizmolShare.so) agree on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sarnox {

/// What a host program, the companion library and the slave link share.
///
/// Three areas: audio from the host (16 channels of 256 floats, channel c at
/// float offset c * 256), audio to the host (the same layout) and four 32-bit
/// key words. The library writes the two markers into the first float of the
/// audio areas when it maps them, before any audio; the link takes them as the
/// proof that the library it loaded is its own.
///
/// Every name (the areas' shared memory, the two semaphores) starts with the
/// name prefix: empty unless the environment variable GIZMOL_SHARE_PREFIX holds
/// 1 to 32 letters, digits or underscores (anything else is ignored), so that
/// test runs side by side never meet.
struct SlaveShareLayout {
    static constexpr int channels = 16;
    static constexpr int frames = 256;
    static constexpr std::size_t audioAreaBytes = sizeof(float) * channels * frames;  // 16384
    static constexpr int keyWords = 4;
    static constexpr std::size_t keyAreaBytes = sizeof(std::int32_t) * keyWords;

    /// Key words (indexes into the key area).
    static constexpr int keyCleared = 1;      ///< cleared by the link at every start
    static constexpr int keyHostMapped = 2;   ///< non-zero once the host mapped the areas
    static constexpr int keyLinkReady = 3;    ///< 1 while the link's thread is ready, 0 before and after

    static constexpr float inputMarker = 1234.5678f;
    static constexpr float outputMarker = -8765.4321f;

    /// The library's file, in the base directory.
    static constexpr const char* libraryFile = "libGizmolShare.so";

    static constexpr const char* linkSemaphore = "gizmolSection16";  ///< released by the link per block
    static constexpr const char* hostSemaphore = "hostSection16";    ///< released by the host per block

    /// The checked prefix of every name (see above). Any thread but the processing thread.
    static std::string namePrefix() {
        const char* value = std::getenv("GIZMOL_SHARE_PREFIX");
        if (!value) return std::string();
        const std::size_t length = std::strlen(value);
        if (length == 0 || length > 32) return std::string();
        for (std::size_t i = 0; i < length; ++i) {
            const char c = value[i];
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            if (!ok) return std::string();
        }
        return std::string(value, length);
    }
};

}  // namespace sarnox
