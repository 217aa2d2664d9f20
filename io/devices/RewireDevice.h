// RewireDevice, the module of one device connected through the mixer library: its audio, MIDI and transport.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/SyncSource.h"
#include "io/devices/MixerIdleDrive.h"
#include "platform/MixerAbi.h"

namespace sarnox {

class MixerLibrary;

// Gizmol's NamedObject base and SyncSource's virtual one are two name
// holders; the module's name is Gizmol's, as with the step sequencer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
/// One device of the mixer host's slots as a module: its sample outputs carry
/// the device's audio channels, its MIDI inputs go to the device's event buses
/// and its MIDI outputs carry what the device sends back. It is a tempo source
/// that publishes the device's transport, and it can follow another source, in
/// which case the device's transport follows that one; otherwise the device
/// leads with its play, stop, reposition, tempo, signature and loop requests.
///
/// The device is driven once per block time: by the pull when an output is
/// linked, else by the tempo-source tick, never both; while processing is off
/// the mixer host's GUI idle drives it. Linked outputs the device did not
/// serve in a block are silent.
///
/// Peer data is checked: event counts are held to the buffer's capacity, event
/// offsets to the block, names to their arrays, and transport values the
/// device asks for are taken only when usable.
class RewireDevice : public Gizmol, public SyncSource, public MixerIdleDrive {
public:
    enum : int { MidiInfoParameter = 0 };

    /// Ticks per quarter note of the transport.
    static constexpr std::int32_t kTicksPerQuarter = 15360;
    /// Events the host sends to the device per drive.
    static constexpr int kIncomingEventCapacity = 1000;
    /// The loop end of a new transport: 64 quarter notes.
    static constexpr std::int32_t kDefaultLoopEnd = 64 * kTicksPerQuarter;
    /// The text of "MIDI Info" before the device told anything.
    static const char* const noInfoText;

    /// The device's transport, in ticks and thousandths of a beat per minute.
    struct Transport {
        double position = 0.0;
        std::int32_t tempo = 120000;
        std::int16_t numerator = 4;
        std::int16_t denominator = 4;
        std::int32_t loopStart = 0;
        std::int32_t loopEnd = kDefaultLoopEnd;
        bool loopOn = false;
        bool playing = false;
        /// The position was set rather than advanced in the last drive.
        bool jumped = false;
    };

    /// A module for the device of the mixer host's slot; the type id (the
    /// device's name) is also the naming prefix. Reads the channel counts from
    /// "/ReWireDevices/<name>/AudioChannels" (1 to the device's channel count,
    /// else all of them) and "/ReWireDevices/<name>/MIDIChannels" (0 to 256,
    /// else 0). Nothing is opened yet. GUI thread; takes no lock.
    RewireDevice(const std::string& typeId, int slot, const mixer::DeviceInfo* info);

    /// Leaves the tempo-source lists, gives the slot back, and when open stops
    /// the device, quits its panel application and closes it.
    /// GUI thread; takes the engine lock.
    ~RewireDevice() override;

    /// Registers the tempo source, allocates the render buffers and channels
    /// (the sample outputs named after the device's channels), and opens the
    /// device: on failure the "ReWire Error" box, and the module stays closed
    /// for its life. Always true. GUI thread; takes the engine lock.
    bool init() override;

    /// Processing starts: the GUI idle stops driving the device.
    /// GUI thread; caller holds the engine lock.
    void resetState() override;

    /// Processing stopped: the base clearing, then one stop drive (position 0,
    /// stopped, no channel asked for, one block); from then on the GUI idle
    /// drives the device. GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// The pull: drives the device for the block (unless the tick already did
    /// at this block time), then copies each linked output's rendered channel;
    /// a linked output the device did not serve is silent.
    /// Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    /// MIDI is handled by the drive. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The tempo-source tick, while open: publishes the device's transport to
    /// the followers and, when no output is linked (nobody will pull the
    /// module), drives the device with empty MIDI.
    /// Processing thread only; does not allocate.
    void tick() override;

    /// The mixer host's GUI idle: rebuilds "MIDI Info" when the device said its
    /// buses changed; while processing is off, drives the device with the block
    /// size (after any block still under way has ended). GUI thread; takes the engine lock.
    void idleDrive() override;

    /// One drive of frames (at most the block size): the transport or the
    /// followed source's, the MIDI inputs, the wanted channels; then the
    /// device's events and the transport's advance. A failed drive switches the
    /// module to passthrough. Processing thread only; does not allocate (the GUI
    /// idle calls it while processing is off).
    void driveAudio(int frames);

    /// The module's unique id. Any thread; lock-free.
    const std::string& getOwnerId() const override { return getId(); }
    /// Renames the module and its tempo source alike. GUI thread; takes the engine lock.
    void setName(const std::string& name) override;
    /// The module's name. Any thread; lock-free.
    const std::string& getName() const override { return Gizmol::getName(); }

    /// The slot of the mixer host. Any thread; lock-free.
    int slot() const { return slot_; }
    /// The device is open. Any thread; lock-free.
    bool isOpen() const { return open_.load(std::memory_order_acquire); }
    /// Processing runs as far as the module knows (the GUI idle does not drive).
    /// Any thread; lock-free.
    bool isProcessing() const { return processing_.load(std::memory_order_acquire); }
    /// The device's transport. Processing thread only (or while processing is off).
    const Transport& transport() const { return transport_; }
    /// The drive record of the last drive. Processing thread only (or while processing is off).
    const mixer::DriveInput& lastDriveInput() const { return driveIn_; }
    /// The event bus of MIDI input i (0 when unmapped). GUI thread; takes no lock.
    int busOfMidiInput(int input) const;
    /// The MIDI output of event bus b (0 when unmapped). GUI thread; takes no lock.
    int midiOutputOfBus(int bus) const;

    /// A double as a 32-bit transport value: truncated toward zero, held to the
    /// 32-bit range, 0 for a NaN. Any thread; lock-free.
    static std::int32_t clampToInt32(double value);

private:
    void open();
    void close();
    bool stopDrive();
    void updateSlaving(int frames);
    void fillIncomingEvents(int frames);
    void handleOutgoingEvents(int frames, Transport& next, bool& repositioned);
    void rebuildMidiInfo();
    void noteOutputLinks(std::uint16_t channelId, bool linked);
    void firstOutputLinked(std::uint16_t channelId) override { noteOutputLinks(channelId, true); }
    void lastOutputUnlinked(std::uint16_t channelId) override { noteOutputLinks(channelId, false); }
    void logDriveFailure(std::int32_t result);
    void dumpDriveParams();
    /// The block time the engine runs now, or -1 outside a block.
    static std::int64_t blockTimeNow();

    const int slot_;
    const mixer::DeviceInfo* info_;
    const MixerLibrary* library_ = nullptr;
    std::string deviceName_;
    int audioChannels_ = 0;
    int midiChannels_ = 0;
    int renderFrames_ = 0;
    float** renderBuffers_ = nullptr;

    // Bus maps, fixed tables so that a look-up never inserts: MIDI input ->
    // event bus, event bus -> MIDI output; 0 where unmapped.
    std::int32_t inputBus_[mixer::kMaxChannels] = {};
    std::int32_t outputOfBus_[mixer::kMaxChannels] = {};
    std::atomic<bool> midiInfoStale_{false};

    mixer::DeviceHandle handle_ = nullptr;
    mixer::DriveInput driveIn_{};
    mixer::DriveOutput driveOut_{};
    std::vector<mixer::Event> incomingEvents_;
    std::vector<mixer::Event> outgoingEvents_;

    Transport transport_;
    std::atomic<bool> open_{false};
    std::atomic<bool> processing_{false};
    bool slaved_ = false;
    bool previouslySlaved_ = false;
    bool registered_ = false;
    std::int64_t lastDriveTime_ = -1;
    std::int32_t lastDumpTick_ = 0;

    // Linked outputs, kept at link time: sample outputs by bit, and all outputs counted.
    std::uint32_t linkedSampleOutputs_[mixer::kMaxChannels / 32] = {};
    int linkedOutputs_ = 0;
};
#pragma GCC diagnostic pop

}  // namespace sarnox
