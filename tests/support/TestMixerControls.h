// The in-tree test mixer library's controls, reached through a handle of the test's own.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "fixtures/TestMixerRecord.h"

namespace sarnox::test {

/// The folder of a test mixer library build ("mixer": complete, "mixer-incomplete").
inline std::string testMixerFolder(const char* name = "mixer") {
    return std::string(GIZMOL_TEST_BINARY_DIR) + "/fixtures/" + name;
}

/// Opens the same loaded copy of the test mixer library the mixer host opens and
/// resets its script.
class TestMixerControls {
public:
    explicit TestMixerControls(const std::string& folder = testMixerFolder()) {
        handle_ = dlopen((folder + "/ReWire.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) call<void (*)()>("TestMixerReset")();
    }
    ~TestMixerControls() {
        if (handle_) dlclose(handle_);
    }
    TestMixerControls(const TestMixerControls&) = delete;
    TestMixerControls& operator=(const TestMixerControls&) = delete;

    template <typename Fn>
    Fn call(const char* name) const {
        return reinterpret_cast<Fn>(dlsym(handle_, name));
    }
    bool loaded() const { return handle_ != nullptr; }
    void reset() const { call<void (*)()>("TestMixerReset")(); }
    void addDevice(const char* name, std::int32_t channels) const {
        call<void (*)(const char*, std::int32_t)>("TestMixerAddDevice")(name, channels);
    }
    void addBus(std::int32_t bus, const char* name, std::int32_t channels) const {
        call<void (*)(std::int32_t, const char*, std::int32_t)>("TestMixerAddBus")(bus, name, channels);
    }
    /// An event the device sends at its next drive.
    void queueEvent(std::int32_t kind, std::int32_t bus, std::int32_t channel, std::int32_t offset,
                    std::int32_t value1 = 0, std::int32_t value2 = 0, std::int32_t value3 = 0) const {
        call<void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t)>("TestMixerQueueEvent")(kind, bus, channel, offset, value1, value2, value3);
    }
    void setChannelServed(std::int32_t channel, bool served) const {
        call<void (*)(std::int32_t, std::int32_t)>("TestMixerSetChannelServed")(channel, served ? 1 : 0);
    }
    void set(const char* name, std::int32_t value) const { call<void (*)(std::int32_t)>(name)(value); }
    int get(const char* name) const { return call<int (*)()>(name)(); }
    int drives() const { return get("TestMixerDrives"); }
    /// Drive i since the reset (null when not kept).
    const TestMixerDriveRecord* drive(int index) const {
        return call<const TestMixerDriveRecord* (*)(int)>("TestMixerDrive")(index);
    }
    const TestMixerDriveRecord* lastDrive() const { return drive(drives() - 1); }

private:
    void* handle_ = nullptr;
};

}  // namespace sarnox::test
