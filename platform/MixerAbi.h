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

/// Event bus limits: buses 0..254, sixteen channels each.
constexpr int kMaxEventBuses = 255;
constexpr int kChannelsPerBus = 16;

/// Event kinds. A device sends MIDI and transport requests; the host sends MIDI.
enum EventKind : std::uint16_t {
    kEventMidi = 10,
    kEventRequestReposition = 11,
    kEventRequestSignature = 12,
    kEventRequestTempo = 13,
    kEventRequestLoop = 14,
    kEventRequestPlay = 15,
    kEventRequestStop = 16,
    kEventIdle = 100,
    /// The device's buses or channels changed: ask for the event information again.
    kEventInfoChanged = 101,
};

/// One event. MIDI: bus, channel (0..15), value1 = the status type (0x80..0xE0),
/// value2 and value3 = the data bytes. Reposition: value1 = the position in
/// ticks. Signature: value1 / value2. Tempo: value1 in thousandths of a beat per
/// minute. Loop: value1 = start, value2 = end (ticks), value3 = on.
struct Event {
    std::uint16_t kind;
    std::uint16_t bus;
    std::uint16_t channel;
    std::uint16_t reserved;
    std::int32_t frameOffset;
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

/// Play modes of a drive.
constexpr std::int32_t kPlayModeStop = 0;
constexpr std::int32_t kPlayModeKeepPlaying = 1;
constexpr std::int32_t kPlayModeChaseAndPlay = 2;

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
    /// Bit b set: event bus b is in use.
    std::uint32_t usedBuses[(kMaxEventBuses + 31) / 32];
};

struct EventBusInfo {
    std::int32_t size;
    std::int32_t bus;
    char name[kNameSize];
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
