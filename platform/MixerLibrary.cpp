// The loadable mixer library.
#include "platform/MixerLibrary.h"

#include <sys/stat.h>

namespace sarnox {

// Tried in this order by present() and load(): the first name that is a regular file in the folder
// wins, so ReWireDebug.so is taken over ReWire.so when both are there.
const char* const MixerLibrary::kFileNames[2] = {"ReWireDebug.so", "ReWire.so"};

namespace {

// "lib" and "lib/" both give "lib/ReWire.so" for "ReWire.so"; an empty folder gives the bare name,
// which stat then looks up in the working directory.
std::string joined(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Only a regular file counts: a directory, a missing path or a failing stat gives false.
bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Looks up one exported symbol and casts it to the entry point's type; false, with target null,
// when the library does not export it.
template <typename Fn>
bool take(const DynamicLibrary& library, const char* name, Fn& target) {
    target = reinterpret_cast<Fn>(library.symbol(name));
    return target != nullptr;
}

}  // namespace

// Only looks for the files; nothing is opened, so a file found here may still fail in load().
bool MixerLibrary::present(const std::string& folder) {
    for (const char* name : kFileNames)
        if (isFile(joined(folder, name))) return true;
    return false;
}

// The library loaded before is let go and the error text cleared first, so error_ describes only
// this attempt and no entry point of the old library stays set.
std::int32_t MixerLibrary::load(const std::string& folder) {
    unload();
    error_.clear();
    std::string path;
    for (const char* name : kFileNames) {
        if (isFile(joined(folder, name))) {
            path = joined(folder, name);
            break;
        }
    }
    if (path.empty()) {
        error_ = "no mixer library in " + folder;
        return mixer::kResultNoLibrary;
    }
    // A file that is there but will not open gives the same code as no file; only error_ tells
    // them apart.
    if (!library_.open(path)) {
        error_ = library_.errorText();
        return mixer::kResultNoLibrary;
    }
    // The chain stops at the first missing symbol; the entry points taken before it stay set until
    // the unload below clears them.
    const bool complete = take(library_, "RWM2OpenImp", open_) && take(library_, "RWM2IsCloseOKImp", isCloseOk_) &&
                          take(library_, "RWM2CloseImp", close_) &&
                          take(library_, "RWM2GetDeviceCountImp", deviceCount_) &&
                          take(library_, "RWM2GetDeviceInfoImp", deviceInfo_) && take(library_, "RWM2IdleImp", idle_) &&
                          take(library_, "RWM2OpenDeviceImp", openDevice_) &&
                          take(library_, "RWM2IsCloseDeviceOKImp", isCloseDeviceOk_) &&
                          take(library_, "RWM2CloseDeviceImp", closeDevice_) &&
                          take(library_, "RWM2DriveAudioImp", driveAudio_) &&
                          take(library_, "RWM2LaunchPanelAppImp", launchPanelApp_) &&
                          take(library_, "RWM2IsPanelAppLaunchedImp", isPanelAppLaunched_) &&
                          take(library_, "RWM2QuitPanelAppImp", quitPanelApp_) &&
                          take(library_, "RWM2GetEventInfoImp", eventInfo_) &&
                          take(library_, "RWM2GetEventBusInfoImp", eventBusInfo_) &&
                          take(library_, "RWM2GetEventChannelInfoImp", eventChannelInfo_);
    if (!complete) {
        error_ = path + " lacks an entry point";
        // All sixteen entry points or none: a library lacking one is closed again, and every call
        // then answers kResultNoLibrary.
        unload();
        return mixer::kResultMissingEntryPoint;
    }
    return mixer::kResultOk;
}

// Must clear every pointer load() sets; one left behind would be called after its library is
// closed instead of answering kResultNoLibrary.
void MixerLibrary::clearEntryPoints() {
    open_ = nullptr;
    isCloseOk_ = nullptr;
    close_ = nullptr;
    deviceCount_ = nullptr;
    deviceInfo_ = nullptr;
    idle_ = nullptr;
    openDevice_ = nullptr;
    isCloseDeviceOk_ = nullptr;
    closeDevice_ = nullptr;
    driveAudio_ = nullptr;
    launchPanelApp_ = nullptr;
    isPanelAppLaunched_ = nullptr;
    quitPanelApp_ = nullptr;
    eventInfo_ = nullptr;
    eventBusInfo_ = nullptr;
    eventChannelInfo_ = nullptr;
}

// The pointers are cleared before the library closes, so none is left pointing into code that is
// no longer mapped.
void MixerLibrary::unload() {
    clearEntryPoints();
    library_.close();
}

// Each wrapper calls its entry point when loaded, else answers kResultNoLibrary without touching
// its arguments, so calls before load() or after unload() fail as if no library were there.
#define GIZMOL_MIXER_CALL(fn, ...) return fn ? fn(__VA_ARGS__) : mixer::kResultNoLibrary

std::int32_t MixerLibrary::open(std::int32_t version, mixer::OpenInfo* info) const { GIZMOL_MIXER_CALL(open_, version, info); }
std::int32_t MixerLibrary::isCloseOk(char* ok) const { GIZMOL_MIXER_CALL(isCloseOk_, ok); }
std::int32_t MixerLibrary::close() const { GIZMOL_MIXER_CALL(close_); }
std::int32_t MixerLibrary::deviceCount(std::int32_t* count) const { GIZMOL_MIXER_CALL(deviceCount_, count); }
std::int32_t MixerLibrary::deviceInfo(std::int32_t index, mixer::DeviceInfo* info) const {
    GIZMOL_MIXER_CALL(deviceInfo_, index, info);
}
std::int32_t MixerLibrary::idle() const { GIZMOL_MIXER_CALL(idle_); }
std::int32_t MixerLibrary::openDevice(std::int32_t index, mixer::DeviceHandle* handle) const {
    GIZMOL_MIXER_CALL(openDevice_, index, handle);
}
std::int32_t MixerLibrary::isCloseDeviceOk(mixer::DeviceHandle handle, char* ok) const {
    GIZMOL_MIXER_CALL(isCloseDeviceOk_, handle, ok);
}
std::int32_t MixerLibrary::closeDevice(mixer::DeviceHandle handle) const { GIZMOL_MIXER_CALL(closeDevice_, handle); }
// The records are passed through as they are; this wrapper adds only the check that the entry
// point is loaded.
std::int32_t MixerLibrary::driveAudio(mixer::DeviceHandle handle, const mixer::DriveInput* in,
                                      mixer::DriveOutput* out) const {
    GIZMOL_MIXER_CALL(driveAudio_, handle, in, out);
}
std::int32_t MixerLibrary::launchPanelApp(mixer::DeviceHandle handle) const {
    GIZMOL_MIXER_CALL(launchPanelApp_, handle);
}
std::int32_t MixerLibrary::isPanelAppLaunched(mixer::DeviceHandle handle, char* launched) const {
    GIZMOL_MIXER_CALL(isPanelAppLaunched_, handle, launched);
}
std::int32_t MixerLibrary::quitPanelApp(mixer::DeviceHandle handle) const { GIZMOL_MIXER_CALL(quitPanelApp_, handle); }
std::int32_t MixerLibrary::eventInfo(mixer::DeviceHandle handle, mixer::EventInfo* info) const {
    GIZMOL_MIXER_CALL(eventInfo_, handle, info);
}
std::int32_t MixerLibrary::eventBusInfo(mixer::DeviceHandle handle, std::int32_t bus,
                                        mixer::EventBusInfo* info) const {
    GIZMOL_MIXER_CALL(eventBusInfo_, handle, bus, info);
}
std::int32_t MixerLibrary::eventChannelInfo(mixer::DeviceHandle handle, mixer::EventChannelInfo* info) const {
    GIZMOL_MIXER_CALL(eventChannelInfo_, handle, info);
}

#undef GIZMOL_MIXER_CALL

}  // namespace sarnox
