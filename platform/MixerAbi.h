// The records and entry points of the loadable mixer library, as this program exchanges them.
#pragma once

#include <cstdint>

namespace sarnox::mixer {

/// Every entry point answers with a result code; 1 is success.
constexpr std::int32_t kResultOk = 1;
/// Another mixer application holds the library.
constexpr std::int32_t kResultMixerRunning = 7;
/// Codes of our loading layer (never given by a library).
constexpr std::int32_t kResultNoLibrary = 100;
constexpr std::int32_t kResultMissingEntryPoint = 101;

/// The version this host asks for when opening.
constexpr std::int32_t kHostVersion = 2;

constexpr int kMaxDevices = 256;
constexpr int kMaxChannels = 256;
constexpr int kNameSize = 32;
constexpr int kDeviceNameSize = 512;

struct AudioInfo {
    std::int32_t size;
    std::int32_t sampleRate;
    std::int32_t maxBufferSize;
};

struct OpenInfo {
    std::int32_t size;
    AudioInfo audioInfo;
};

struct DeviceInfo {
    std::int32_t size;
    char name[kDeviceNameSize];
    std::int32_t channelCount;
    char channelNames[kMaxChannels][kNameSize];
    std::int32_t version;
    /// How many events the device may send per drive.
    std::int32_t maxEventOutputBufferSize;
};

/// Event kinds.
enum EventKind : std::uint16_t {
    kEventNone = 0,
    kEventMidi = 1,
    kEventRequestPlay = 2,
    kEventRequestStop = 3,
    kEventRequestRepositon = 4,
    kEventRequestTempo = 5,
    kEventRequestSignature = 6,
    kEventRequestLoop = 7,
};

struct Event {
    std::uint16_t kind;
    std::uint16_t bus;
    std::int32_t frameOffset;
    /// MIDI: status, data 1, data 2; requests: their value(s).
    std::int32_t value1;
    std::int32_t value2;
    std::int32_t value3;
};

struct EventBuffer {
    std::int32_t size;
    std::int32_t count;
    std::int32_t capacity;
    Event* events;
};

struct DriveInput {
    std::int32_t size;
    EventBuffer eventsIn;
    std::uint32_t requestedChannels[kMaxChannels / 32];
    float* audioBuffers[kMaxChannels];
    std::int32_t tickOfBatchStart;  ///< ticks of 1/15360 quarter note
    std::int32_t framesToRender;
    std::int32_t playMode;
    std::int32_t tempo;  ///< thousandths of a beat per minute
    std::int32_t signatureNumerator;
    std::int32_t signatureDenominator;
    std::int32_t loopStart;
    std::int32_t loopEnd;
    std::int32_t loopOn;
};

struct DriveOutput {
    std::int32_t size;
    EventBuffer eventsOut;
    std::uint32_t servedChannels[kMaxChannels / 32];
};

struct EventInfo {
    std::int32_t size;
    std::int32_t busCount;
};

struct EventBusInfo {
    std::int32_t size;
    std::int32_t bus;
    char name[kNameSize];
    std::int32_t channelCount;
};

struct EventChannelInfo {
    std::int32_t size;
    std::int32_t bus;
    std::int32_t channel;
    char name[kNameSize];
};

using DeviceHandle = void*;

extern "C" {
using OpenFn = std::int32_t (*)(std::int32_t hostVersion, OpenInfo* info);
using IsCloseOkFn = std::int32_t (*)(char* ok);
using CloseFn = std::int32_t (*)();
using GetDeviceCountFn = std::int32_t (*)(std::int32_t* count);
using GetDeviceInfoFn = std::int32_t (*)(std::int32_t index, DeviceInfo* info);
using IdleFn = std::int32_t (*)();
using OpenDeviceFn = std::int32_t (*)(std::int32_t index, DeviceHandle* handle);
using IsCloseDeviceOkFn = std::int32_t (*)(DeviceHandle handle, char* ok);
using CloseDeviceFn = std::int32_t (*)(DeviceHandle handle);
using DriveAudioFn = std::int32_t (*)(DeviceHandle handle, const DriveInput* in, DriveOutput* out);
using LaunchPanelAppFn = std::int32_t (*)(DeviceHandle handle);
using IsPanelAppLaunchedFn = std::int32_t (*)(DeviceHandle handle, char* launched);
using QuitPanelAppFn = std::int32_t (*)(DeviceHandle handle);
using GetEventInfoFn = std::int32_t (*)(DeviceHandle handle, EventInfo* info);
using GetEventBusInfoFn = std::int32_t (*)(DeviceHandle handle, std::int32_t bus, EventBusInfo* info);
using GetEventChannelInfoFn = std::int32_t (*)(DeviceHandle handle, EventChannelInfo* info);
}

}  // namespace sarnox::mixer
