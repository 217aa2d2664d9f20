// Purpose-made device sources and device modules for the device manager's tests.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AudioDeviceSource.h"
#include "engine/ClockListener.h"
#include "engine/DeviceModule.h"
#include "engine/MidiPortTable.h"

namespace sarnox::test {

/// One device row as an audio API would report it; `throws` makes reading it fail.
struct ListedDevice {
    std::optional<AudioDeviceInfo> info;
    bool throws = false;
};

inline ListedDevice device(const std::string& name, const std::string& api, int inputs, int outputs,
                           double rateHz = 44100.0) {
    AudioDeviceInfo info;
    info.name = name;
    info.hostApiName = api;
    info.maxInputChannels = inputs;
    info.maxOutputChannels = outputs;
    info.defaultLowInputLatencySeconds = 0.001 * inputs;
    info.defaultHighInputLatencySeconds = 0.002 * inputs;
    info.defaultLowOutputLatencySeconds = 0.003 * outputs;
    info.defaultHighOutputLatencySeconds = 0.004 * outputs;
    info.defaultSampleRateHz = rateHz;
    return ListedDevice{info, false};
}

/// An audio device source that reports a fixed list (or a fixed error count).
class ListedDeviceSource : public AudioDeviceSource {
public:
    explicit ListedDeviceSource(std::vector<ListedDevice> devices, int errorCount = 0)
        : devices_(std::move(devices)), errorCount_(errorCount) {}

    std::string versionText() override { return "ListedDeviceSource 1.0"; }
    void initialize() override { ++*initializeCount; }
    void terminate() override { ++*terminateCount; }
    int deviceCount() override { return errorCount_ < 0 ? errorCount_ : static_cast<int>(devices_.size()); }
    std::optional<AudioDeviceInfo> deviceInfo(int index) override {
        const ListedDevice& listed = devices_.at(static_cast<std::size_t>(index));
        if (listed.throws) throw std::runtime_error("device vanished");
        return listed.info;
    }
    std::string errorText(int errorCode) override { return "Host error " + std::to_string(errorCode); }

    // Counters that outlive the source (the device manager owns it).
    std::shared_ptr<int> initializeCount = std::make_shared<int>(0);
    std::shared_ptr<int> terminateCount = std::make_shared<int>(0);

private:
    std::vector<ListedDevice> devices_;
    int errorCount_;
};

/// A MIDI port table with a fixed count and entries; remembers the highest index read.
class ListedMidiPorts : public MidiPortTable {
public:
    ListedMidiPorts(int count, std::vector<std::optional<MidiPortEntry>> entries, std::shared_ptr<int> highestRead)
        : count_(count), entries_(std::move(entries)), highestRead_(std::move(highestRead)) {}

    int midiDeviceCount() override { return count_; }
    std::optional<MidiPortEntry> deviceEntry(int index) override {
        *highestRead_ = std::max(*highestRead_, index);
        if (index < 0 || index >= maxEntries) return std::nullopt;
        if (static_cast<std::size_t>(index) < entries_.size()) return entries_[static_cast<std::size_t>(index)];
        return MidiPortEntry{"Port " + std::to_string(index), false, true};
    }

private:
    int count_;
    std::vector<std::optional<MidiPortEntry>> entries_;
    std::shared_ptr<int> highestRead_;
};

/// A device module that only counts what the device manager asks of it.
class FixtureDevice : public DeviceModule {
public:
    explicit FixtureDevice(bool starts = true) : starts_(starts) {}
    ~FixtureDevice() override { ++destructions; }

    bool startDevice() override {
        ++starts;
        return starts_;
    }
    void stopDevice() override { ++stops; }

    int starts = 0;
    int stops = 0;
    static inline int destructions = 0;

private:
    bool starts_;
};

/// Records the sample time of every clock tick and lets a test wait for a number of them.
class BlockRecorder : public ClockListener {
public:
    BlockRecorder() { times_.reserve(capacity); }

    void tick(std::int64_t timeSamples) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (times_.size() < capacity) times_.push_back(timeSamples);
        ++ticks_;
        changed_.notify_all();
    }
    void start(std::int64_t timeSamples) override {
        std::lock_guard<std::mutex> lock(mutex_);
        startTimes.push_back(timeSamples);
    }
    void stop(std::int64_t timeSamples) override {
        std::lock_guard<std::mutex> lock(mutex_);
        stopTimes.push_back(timeSamples);
    }

    /// Waits (generously) until at least `count` ticks arrived in all; false on time-out.
    bool waitForTicks(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return ticks_ >= count; });
    }

    std::vector<std::int64_t> times() {
        std::lock_guard<std::mutex> lock(mutex_);
        return times_;
    }
    std::size_t tickCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return ticks_;
    }

    std::vector<std::int64_t> startTimes;
    std::vector<std::int64_t> stopTimes;
    static constexpr std::size_t capacity = 4096;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int64_t> times_;
    std::size_t ticks_ = 0;
};

}  // namespace sarnox::test
