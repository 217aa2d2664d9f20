// The loadable mixer library: found in a folder, opened, its entry points taken by name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/MixerAbi.h"

namespace sarnox {

/// The sixteen entry points of the mixer library. Every call answers with a
/// result code (1 success); while no library is loaded every call answers
/// kResultNoLibrary, and a library without one of the entry points is not
/// taken (load() answers kResultMissingEntryPoint). GUI thread, except drive()
/// which the device module also calls on the processing thread.
class MixerLibrary {
public:
    /// The library file names, first found wins: "ReWireDebug.so", then "ReWire.so".
    static const char* const kFileNames[2];

    /// True when one of the library files exists in folder.
    static bool present(const std::string& folder);

    /// Loads the library from folder; kResultOk, kResultNoLibrary (no file, or it
    /// does not load) or kResultMissingEntryPoint.
    std::int32_t load(const std::string& folder);
    void unload();
    bool loaded() const { return open_ != nullptr; }
    /// The loader's text when the file did not load.
    const std::string& errorText() const { return error_; }

    std::int32_t open(std::int32_t version, mixer::OpenInfo* info) const;
    std::int32_t isCloseOk(char* ok) const;
    std::int32_t close() const;
    std::int32_t deviceCount(std::int32_t* count) const;
    std::int32_t deviceInfo(std::int32_t index, mixer::DeviceInfo* info) const;
    std::int32_t idle() const;
    std::int32_t openDevice(std::int32_t index, mixer::DeviceHandle* handle) const;
    std::int32_t isCloseDeviceOk(mixer::DeviceHandle handle, char* ok) const;
    std::int32_t closeDevice(mixer::DeviceHandle handle) const;
    std::int32_t driveAudio(mixer::DeviceHandle handle, const mixer::DriveInput* in, mixer::DriveOutput* out) const;
    std::int32_t launchPanelApp(mixer::DeviceHandle handle) const;
    std::int32_t isPanelAppLaunched(mixer::DeviceHandle handle, char* launched) const;
    std::int32_t quitPanelApp(mixer::DeviceHandle handle) const;
    std::int32_t eventInfo(mixer::DeviceHandle handle, mixer::EventInfo* info) const;
    std::int32_t eventBusInfo(mixer::DeviceHandle handle, std::int32_t bus, mixer::EventBusInfo* info) const;
    std::int32_t eventChannelInfo(mixer::DeviceHandle handle, mixer::EventChannelInfo* info) const;

private:
    void clearEntryPoints();

    DynamicLibrary library_;
    std::string error_;
    mixer::OpenFn open_ = nullptr;
    mixer::IsCloseOkFn isCloseOk_ = nullptr;
    mixer::CloseFn close_ = nullptr;
    mixer::GetDeviceCountFn deviceCount_ = nullptr;
    mixer::GetDeviceInfoFn deviceInfo_ = nullptr;
    mixer::IdleFn idle_ = nullptr;
    mixer::OpenDeviceFn openDevice_ = nullptr;
    mixer::IsCloseDeviceOkFn isCloseDeviceOk_ = nullptr;
    mixer::CloseDeviceFn closeDevice_ = nullptr;
    mixer::DriveAudioFn driveAudio_ = nullptr;
    mixer::LaunchPanelAppFn launchPanelApp_ = nullptr;
    mixer::IsPanelAppLaunchedFn isPanelAppLaunched_ = nullptr;
    mixer::QuitPanelAppFn quitPanelApp_ = nullptr;
    mixer::GetEventInfoFn eventInfo_ = nullptr;
    mixer::GetEventBusInfoFn eventBusInfo_ = nullptr;
    mixer::GetEventChannelInfoFn eventChannelInfo_ = nullptr;
};

}  // namespace sarnox
