// SlaveDevice, the module through which another program uses Gizmol as its audio engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/BlockDriver.h"
#include "engine/DeviceKind.h"
#include "engine/DeviceModule.h"
#include "engine/Gizmol.h"
#include "io/devices/SlaveComWin32Shared.h"
#include "io/devices/SlaveShareLayout.h"

namespace sarnox {

/// One row of the device manager's slave table as a module. Its sample outputs
/// carry the host's audio into the graph, its sample inputs the graph's audio
/// back to the host (at most 16 each, what the shared areas hold). While its
/// link runs, the link's thread is the processing thread: every exchange of 256
/// frames runs 256 / block size engine blocks through DeviceManager::runBlock.
/// Like the audio device it is the clock master while placed; no editor.
class SlaveDevice : public Gizmol, public DeviceModule, private BlockDriver {
public:
    /// A device for slave row `row`; the counts are clamped to 0..16; the type id
    /// is also the naming prefix. GUI thread; takes no lock.
    SlaveDevice(const std::string& typeId, int row, int inputCount, int outputCount, DeviceKind kind,
                bool master = true);

    /// Stops the link when it runs, deletes it and gives the row back.
    /// GUI thread; takes the engine lock.
    ~SlaveDevice() override;

    /// Channels, the name from the row, and the link (which loads the library).
    /// True even without a usable library: the device stays, and never drives.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Placed: claims the clock-master role and acquires the row, and starts the
    /// link when processing runs (a link that cannot start hands the blocks back
    /// to the system timer). GUI thread; takes the engine lock.
    void addedToLayout() override;

    /// Unplaced: stops the link, then gives the row back. GUI thread; takes the engine lock.
    void removedFromLayout() override;

    /// Hands out the host's block of a sample output channel for the engine block
    /// in progress; 0 when inactive or no such channel. Processing thread only; does not allocate.
    int getOutputBuffer(std::uint16_t channelId, std::int64_t timeSamples, float** sampleOut,
                        MidiEventList* midiOut, float** magnitudeOut, float** frequencyOut) override;

    /// startLink(). GUI thread; caller holds the engine lock.
    bool startDevice() override { return startLink(); }
    /// stopLink(). GUI thread; caller holds the engine lock.
    void stopDevice() override { stopLink(); }

    /// Clears the error latch and starts the link. False, with playing left clear
    /// and the user told (the missing library was shown once already), when the
    /// link cannot start. GUI thread; takes the engine lock.
    bool startLink();

    /// When playing: stops the link (its thread has ended when this returns).
    /// GUI thread; takes the engine lock.
    void stopLink();

    /// One exchange of `frames` frames: runs frames / block size engine blocks,
    /// each reading its part of `inputs` and writing its part of `outputs`
    /// (tables of 16 channels; null entries read as silence and are not written).
    /// Frames left over are silence. Link thread only; does not allocate.
    void slaveCallback(float* const* inputs, float* const* outputs, int frames);

    /// Adds into buffer the block of every producer linked into input channel
    /// `channel`, pulled at timeSamples; answers the block size.
    /// Processing thread only; does not allocate.
    int pullDeviceOutput(int channel, std::int64_t timeSamples, float* buffer);

    /// While playing, hands the device's CPU load to the device manager. Any thread; lock-free.
    void reportCpuLoad();

    /// Input, output or duplex, from the row. Any thread; lock-free.
    DeviceKind getDeviceKind() const { return kind_; }
    /// Made to drive the engine clock (the factory always says so). Any thread; lock-free.
    bool isMaster() const { return master_; }
    /// The row of the device manager's slave table. Any thread; lock-free.
    int deviceRow() const { return row_; }
    /// The link runs. Any thread; lock-free.
    bool playing() const { return playing_.load(std::memory_order_acquire); }
    /// Share of the exchange's duration the last exchange took. Any thread; lock-free.
    float cpuLoad() const { return cpuLoad_.load(std::memory_order_relaxed); }
    /// Host channels read (sample outputs) and written (sample inputs). Any thread; lock-free.
    int inputCount() const { return inputCount_; }
    int outputCount() const { return outputCount_; }
    /// The link, null before init. GUI thread; takes no lock.
    SlaveComWin32Shared* link() const { return link_.get(); }

    void processSamples(float** inputs, float** outputs, int frames) override {}
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override {}
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override {}
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override {}

private:
    void pullOutputs(std::int64_t timeSamples) override;
    void silenceOutputs() override;

    const bool master_;
    const int row_;
    const DeviceKind kind_;
    const int inputCount_;
    const int outputCount_;
    std::atomic<bool> playing_{false};
    bool acquired_ = false;
    std::atomic<bool> firstCallback_{true};
    std::atomic<float> cpuLoad_{0.0f};
    /// The host's channels and the answer's channels of the engine block in progress.
    const float* currentInputs_[SlaveShareLayout::channels] = {};
    float* currentOutputs_[SlaveShareLayout::channels] = {};
    std::unique_ptr<SlaveComWin32Shared> link_;
};

}  // namespace sarnox
