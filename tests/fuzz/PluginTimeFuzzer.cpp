// libFuzzer target: transport records a plug-in hands the host, as any bytes, through the bar distance.
//
// A plug-in that is a tempo source sends its own time record every block; whatever its fields hold
// (NaN, infinities, tempos of 0, positions far from the bar), the distance to the next bar must come
// back at once and never be negative.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/VstAbi.h"
#include "vst/GizmolVST.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sarnox::VstTimeInfo time;
    std::memset(&time, 0, sizeof time);
    std::memcpy(&time, data, size < sizeof time ? size : sizeof time);
    if (sarnox::GizmolVST::samplesToNextBar(time) < 0) std::abort();
    return 0;
}
