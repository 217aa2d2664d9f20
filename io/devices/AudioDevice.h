// AudioDevice, the module of one audio interface whose stream callback drives the blocks as clock master.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/BlockDriver.h"
#include "engine/DeviceKind.h"
#include "engine/DeviceModule.h"
#include "engine/Gizmol.h"
#include "io/devices/AudioStream.h"

namespace sarnox {

/// One row of the device manager's audio table as a module. Its sample inputs
/// are the interface's play channels (what the graph plays), its sample outputs
/// the capture channels. While its stream runs, every callback is one engine
/// block: captured input in, DeviceManager::runBlock (tempo sources, the pull
/// of every play channel, the clock), the sums out. At most one exists placed
/// at a time: the clock-master role is claimed before it is made and again
/// when it is placed.
class AudioDevice : public Gizmol, public DeviceModule, private BlockDriver {
public:
    /// Parameter ids.
    enum : int { DetailsParameter = 0, AsioPanelParameter = 1 };

    /// The text of "Device Details" while no stream runs.
    static const char* const noInfoText;

    /// A device for audio row `row` with `inputCount` captured and `outputCount`
    /// played channels; the type id is also the naming prefix. Reads the row's
    /// device indexes from the device manager. GUI thread; takes the engine lock.
    AudioDevice(const std::string& typeId, int row, int inputCount, int outputCount, DeviceKind kind,
                bool master = true);

    /// Closes a stream still open, frees the buffers, gives the row back when
    /// this module holds it (and the clock-master role of a free row: a device
    /// made but never placed). GUI thread; takes the engine lock.
    ~AudioDevice() override;

    /// Channels, the capture and play buffers, the name from the row, and the
    /// format check of the stream it will open (false, with the error shown,
    /// when the device refuses it). GUI thread; takes the engine lock.
    bool init() override;

    /// Placed: claims the clock-master role (a repeat claim by the holder
    /// succeeds) and acquires the row, and starts the stream when processing
    /// runs. Refused: stays placed and stopped, and says so in "Device Details".
    /// GUI thread; takes the engine lock.
    void addedToLayout() override;

    /// Unplaced: stops the stream first, then gives the row (and with it the
    /// clock-master role) back, so the system timer never drives while a last
    /// callback runs. GUI thread; takes the engine lock.
    void removedFromLayout() override;

    /// Hands out the captured block of a sample output channel (copied into the
    /// module's output buffer on every call); 0 when inactive or no such
    /// channel. Processing thread only; does not allocate.
    int getOutputBuffer(std::uint16_t channelId, std::int64_t timeSamples, float** sampleOut,
                        MidiEventList* midiOut, float** magnitudeOut, float** frequencyOut) override;

    /// The base reaction; "ASIO Control Panel" does not exist on this platform.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// startStream(). GUI thread; caller holds the engine lock.
    bool startDevice() override { return startStream(); }
    /// stopStream(). GUI thread; caller holds the engine lock.
    void stopDevice() override { stopStream(); }

    /// Clears the error latch, opens and starts a new stream (frames per buffer =
    /// block size, dither off) and composes "Device Details". False, with the
    /// error shown, when opening or starting failed (a stream that opened is
    /// closed again). GUI thread; takes the engine lock.
    bool startStream();

    /// When playing: "Device Details" back to noInfoText, the stream closed (no
    /// callback runs once this returns). GUI thread; takes the engine lock.
    void stopStream();

    /// The stream callback: one block of frameCount frames (anything but the
    /// block size plays silence). Always answers 0. Processing thread only; does not allocate.
    int processCallback(const float* const* inputs, float* const* outputs, unsigned long frameCount);

    /// Adds into buffer the block of every producer linked into play channel
    /// `channel`, pulled at timeSamples; answers the block size.
    /// Processing thread only; does not allocate.
    int pullDeviceOutput(int channel, std::int64_t timeSamples, float* buffer);

    /// Composes "Device Details" from the running stream's latencies and sets it.
    /// GUI thread; takes the engine lock.
    void updateDeviceDetails();

    /// Input, output or duplex, from the row. Any thread; lock-free.
    DeviceKind getDeviceKind() const { return kind_; }
    /// Made to drive the engine clock (the factory always says so). Any thread; lock-free.
    bool isMaster() const { return master_; }
    /// The row of the device manager's audio table. Any thread; lock-free.
    int deviceRow() const { return row_; }
    /// The stream is open and started. Any thread; lock-free.
    bool playing() const { return playing_.load(std::memory_order_acquire); }
    /// The last block's processing load (0 to 1). Any thread; lock-free.
    float cpuLoad() const { return cpuLoad_.load(std::memory_order_relaxed); }
    /// Channels captured (sample outputs) and played (sample inputs). Any thread; lock-free.
    int inputCount() const { return inputCount_; }
    int outputCount() const { return outputCount_; }

    void processSamples(float** inputs, float** outputs, int frames) override {}
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override {}
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override {}
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override {}

private:
    static int streamCallback(const float* const* inputs, float* const* outputs, unsigned long frameCount,
                              void* userData);

    void pullOutputs(std::int64_t timeSamples) override;
    void silenceOutputs() override;
    AudioStreamRequest streamRequest() const;
    /// Logs the error and shows it; a refused sample rate is told with the
    /// device's and the program's rate and where the program's rate is set.
    void reportStreamError(int errorCode);
    std::string sampleRateRefusalText() const;
    void closeStream();
    void setDetails(const std::string& text);

    const bool master_;
    const int row_;
    const DeviceKind kind_;
    const int inputCount_;
    const int outputCount_;
    int inputDevice_ = -1;
    int outputDevice_ = -1;
    std::atomic<bool> playing_{false};
    std::unique_ptr<AudioStream> stream_;
    /// This module acquired its row (a refused placing does not).
    bool acquired_ = false;
    /// The next callback is the first of a stream start.
    std::atomic<bool> firstCallback_{true};
    std::atomic<float> cpuLoad_{0.0f};
    /// 1 / block period in seconds, for the CPU load.
    float loadFactor_ = 0.0f;
    float** captureBuffers_ = nullptr;
    float** playBuffers_ = nullptr;
};

}  // namespace sarnox
