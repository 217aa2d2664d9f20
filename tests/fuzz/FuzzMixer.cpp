// A mixer library for the mixer peer fuzzer: one device whose answers come from the fuzzer's bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/MixerAbi.h"

using namespace sarnox::mixer;

// C linkage with default visibility lets each function below be looked up by its plain name in the
// built library.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The script is only pointed to, not copied, so its bytes must stay alive while calls run. The
// cursor is shared by every entry point that reads the script.
const std::uint8_t* script = nullptr;
std::size_t scriptSize = 0;
std::size_t cursor = 0;

/// The next bytes of the script into target (zeros once it has run out).
void take(void* target, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(target);
    // For example, with scriptSize 10, cursor 8 and size 4, two bytes are copied, two are zeroed
    // and the cursor ends at 10. Every later read is then all zeros.
    const std::size_t available = cursor < scriptSize ? std::min(size, scriptSize - cursor) : 0;
    if (available) std::memcpy(bytes, script + cursor, available);
    std::memset(bytes + available, 0, size - available);
    cursor += available;
}

template <typename T>
T next() {
    // The value takes sizeof T raw bytes in host byte order, so next<std::int32_t> consumes four
    // bytes.
    T value;
    take(&value, sizeof value);
    return value;
}

}  // namespace

// Restarting the cursor here makes each fuzz input replay from its first byte.
EXPORT void FuzzMixerSetScript(const std::uint8_t* data, std::size_t size) {
    script = data;
    scriptSize = size;
    cursor = 0;
}

EXPORT std::int32_t RWM2OpenImp(std::int32_t, OpenInfo*) { return kResultOk; }
EXPORT std::int32_t RWM2IsCloseOKImp(char* ok) {
    *ok = 1;
    return kResultOk;
}
EXPORT std::int32_t RWM2CloseImp() { return kResultOk; }
EXPORT std::int32_t RWM2GetDeviceCountImp(std::int32_t* count) {
    *count = 1;
    return kResultOk;
}
EXPORT std::int32_t RWM2GetDeviceInfoImp(std::int32_t, DeviceInfo* info) {
    // A fixed name (it names configuration keys); everything else as the script says, without terminators.
    std::memset(info->channelNames, 'c', sizeof info->channelNames);
    std::strcpy(info->name, "Fuzz");
    // The three fields take twelve script bytes, in this order.
    info->channelCount = next<std::int32_t>();
    info->version = next<std::int32_t>();
    info->maxEventOutputBufferSize = next<std::int32_t>();
    return kResultOk;
}
EXPORT std::int32_t RWM2IdleImp() { return kResultOk; }
EXPORT std::int32_t RWM2OpenDeviceImp(std::int32_t, DeviceHandle* handle) {
    *handle = reinterpret_cast<DeviceHandle>(1);
    return kResultOk;
}
EXPORT std::int32_t RWM2IsCloseDeviceOKImp(DeviceHandle, char* ok) {
    *ok = 1;
    return kResultOk;
}
EXPORT std::int32_t RWM2CloseDeviceImp(DeviceHandle) { return kResultOk; }
EXPORT std::int32_t RWM2DriveAudioImp(DeviceHandle, const DriveInput* in, DriveOutput* out) {
    // Result bytes 0 to 7 make the call answer 2, so about one call in 32 reports failure.
    const auto result = next<std::uint8_t>();
    // Renders what it was asked for, into the buffers the host gave (a device keeps to those).
    for (int c = 0; c < kMaxChannels; ++c) {
        // Channel c's request bit sits in word c/32 at bit c%32. For example, channel 33 is bit 1
        // of word 1.
        if (!((in->requestedChannels[c / 32] >> (c % 32)) & 1u) || !in->audioBuffers[c]) continue;
        for (int i = 0; i < in->framesToRender; ++i) in->audioBuffers[c][i] = 0.5f;
    }
    take(out->servedChannels, sizeof out->servedChannels);
    // A negative capacity counts as zero, and one script byte caps the events at 255.
    const auto written = std::min<std::int32_t>(std::max(out->eventsOut.capacity, 0), next<std::uint8_t>());
    for (std::int32_t i = 0; i < written && out->eventsOut.events; ++i) take(&out->eventsOut.events[i], sizeof(Event));
    out->eventsOut.count = next<std::int32_t>();  // claims any count
    return result < 8 ? 2 : kResultOk;
}
EXPORT std::int32_t RWM2LaunchPanelAppImp(DeviceHandle) { return kResultOk; }
EXPORT std::int32_t RWM2IsPanelAppLaunchedImp(DeviceHandle, char* launched) {
    *launched = 1;
    return kResultOk;
}
EXPORT std::int32_t RWM2QuitPanelAppImp(DeviceHandle) { return kResultOk; }
EXPORT std::int32_t RWM2GetEventInfoImp(DeviceHandle, EventInfo* info) {
    take(info->usedBuses, sizeof info->usedBuses);
    return kResultOk;
}
EXPORT std::int32_t RWM2GetEventBusInfoImp(DeviceHandle, std::int32_t, EventBusInfo* info) {
    take(info->name, sizeof info->name);
    // Script bytes 200 and above make this call answer 3.
    return next<std::uint8_t>() < 200 ? kResultOk : 3;
}
EXPORT std::int32_t RWM2GetEventChannelInfoImp(DeviceHandle, EventChannelInfo* info) {
    take(info->name, sizeof info->name);
    return next<std::uint8_t>() < 128 ? kResultOk : 3;
}
