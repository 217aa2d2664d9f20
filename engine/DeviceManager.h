// The processing clock's owner: sample time, clock master, device tables and the system timer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/AudioDeviceRecord.h"
#include "engine/AudioDeviceSource.h"
#include "engine/BlockDriver.h"
#include "engine/Clock.h"
#include "engine/MidiDeviceRecord.h"
#include "engine/MidiPortTable.h"
#include "engine/Singleton.h"

namespace sarnox {

class DeviceModule;
class SysTimer;

/// The one clock of the program. Owns the 64-bit sample time, the clock
/// listeners (its Clock base), the audio, MIDI and slave device tables with their
/// exclusive use, the clock-master role, and the system timer that drives the
/// blocks when no device does. Starts and stops every placed device together with
/// processing.
///
/// Exactly one driver runs the blocks while processing runs: the started audio
/// device, else the started slave device, else the system timer. Whichever it is,
/// it runs each block through runBlock().
///
/// Everything but the block cycle runs on the GUI thread; each mutator takes the
/// engine lock (the GUI side may nest it), so no block runs while the tables, the
/// role or the listeners change, and start and stop complete without a block in
/// between.
class DeviceManager : public Clock, public Singleton<DeviceManager> {
public:
    // ---- Set-up and processing ----

    /// Replaces where init() reads the audio devices from (PortAudio unless set).
    /// Before init(). GUI thread; takes the engine lock.
    void setAudioDeviceSource(std::unique_ptr<AudioDeviceSource> source);

    /// Replaces the MIDI port table init() reads (an empty table unless set).
    /// Before init(). GUI thread; takes the engine lock.
    void setMidiPortTable(std::unique_ptr<MidiPortTable> table);

    /// The slave link's companion library, in the base directory.
    static constexpr const char* slaveLibraryFile = "libGizmolShare.so";

    /// Logs the audio API version and, the first time only (or the first time
    /// after a shutdown), initialises the audio API, builds the audio and MIDI
    /// tables and the slave table (one duplex row of 16 inputs and 16 outputs,
    /// "GizmolShare(duplex)", when the base directory holds slaveLibraryFile; else
    /// empty) and creates the stopped system timer. GUI thread; takes the engine lock.
    void init();

    /// Starts processing (nothing when running): every placed audio device, else
    /// every placed slave device; the clock listeners' start; the system timer when
    /// no device started; every placed MIDI device. False, with the error reported
    /// and processing left stopped, when nothing would drive the blocks; false,
    /// with a log line, before init or after shutdown. GUI thread; takes the engine lock.
    bool start();

    /// Stops processing (nothing when stopped): every device, the system timer, CPU
    /// load 0, the clock listeners' stop. The sample time stays where it is. Returns
    /// when no block runs. GUI thread; takes the engine lock.
    void stop();

    /// stop(), then terminates the audio API, detaches every placed device module
    /// (the group that holds a module deletes it; its later release is harmless),
    /// empties the tables and deletes the system timer. init() makes the manager
    /// startable again. GUI thread; takes the engine lock.
    void shutdown();

    /// Processing runs (set last by start, cleared first by stop). Any thread; lock-free.
    bool running() const { return running_.load(std::memory_order_acquire); }

    /// The sample time of the next block; 0 after init, advanced by the block size
    /// after every block, kept across stop and start. Any thread; lock-free.
    std::int64_t sampleTime() const { return sampleTime_.load(std::memory_order_relaxed); }

    /// The driver's last measured CPU load (0 to 1; 0 while stopped). Any thread; lock-free.
    float cpuLoad() const { return cpuLoad_.load(std::memory_order_relaxed); }

    /// Stores the driver's CPU load of the last block. Processing thread only; does not allocate.
    void setCpuLoad(float load) { cpuLoad_.store(load, std::memory_order_relaxed); }

    /// The system timer runs. GUI thread; takes the engine lock.
    bool sysTimerRunning() const;

    // ---- The block cycle ----

    /// Runs one block for the clock master, the one place that tries the engine lock:
    /// when refused, or when processing does not run, silences the driver's outputs
    /// and returns without advancing anything; otherwise ticks the tempo sources, has
    /// the driver pull its outputs at the block's sample time, and ticks the clock.
    /// Sets flush-to-zero for the block. Processing thread only; does not allocate.
    BlockResult runBlock(BlockDriver& driver);

    /// Ticks every tempo source, in registration order, at the start of a block.
    /// Processing thread only; does not allocate.
    void tickSyncSources();

    /// Ticks every clock listener with the current sample time, then advances the
    /// sample time by the block size. Processing thread only; does not allocate.
    void tick();

    // ---- Device tables and the clock-master role ----

    /// Rows of the audio table. GUI thread; takes the engine lock.
    int audioDeviceCount() const;
    /// A copy of audio row `row` (a default, unusable row outside the table).
    /// GUI thread; takes the engine lock.
    AudioDeviceRecord audioDevice(int row) const;

    /// Rows of the MIDI table. GUI thread; takes the engine lock.
    int midiDeviceCount() const;
    /// A copy of MIDI row `row` (a default, unusable row outside the table).
    /// GUI thread; takes the engine lock.
    MidiDeviceRecord midiDevice(int row) const;

    /// The entry of the MIDI port table at `index` that init() read (outputs first,
    /// then inputs); none outside the table. GUI thread; takes the engine lock.
    std::optional<MidiPortEntry> midiPortEntry(int index) const;

    /// Rows of the slave table (init leaves it empty). GUI thread; takes the engine lock.
    int slaveDeviceCount() const;
    /// A copy of slave row `row` (a default, unusable row outside the table).
    /// GUI thread; takes the engine lock.
    MidiDeviceRecord slaveDevice(int row) const;

    /// Appends a row to the slave table (a shared-memory host found) and answers its
    /// index; the slave device factory lists the rows present when it is made.
    /// GUI thread; takes the engine lock.
    int addSlaveDevice(const MidiDeviceRecord& row);

    /// Some device holds the clock-master role. GUI thread; takes the engine lock.
    bool clockMaster() const;

    /// Gives the clock-master role to audio row `row` when no device holds it and the
    /// row has at least one output; false otherwise (an input-only row always). A
    /// second claim is refused, the holder's own included: the audio device factory
    /// claims before it creates a module, so a row gives one module until that one is
    /// placed or given up. GUI thread; takes the engine lock.
    bool claimAudioClock(int row);

    /// claimAudioClock for a slave row (its output channel count). GUI thread; takes the engine lock.
    bool claimSlaveClock(int row);

    /// For a device module being placed on audio row `row`: true when the module
    /// has the row already, or when the row is free and either holds the role that
    /// its factory claimed for this module or claims it now. False when another
    /// module has the row or another row holds the role. GUI thread; takes the engine lock.
    bool claimAudioClockForPlacing(int row, const DeviceModule& module);

    /// claimAudioClockForPlacing for a slave row. GUI thread; takes the engine lock.
    bool claimSlaveClockForPlacing(int row, const DeviceModule& module);

    /// A MIDI device never becomes the clock master: false. Any thread; lock-free.
    bool claimMidiClock(int row);

    /// A device module was placed for audio row `row`: the row is in use and drives
    /// through `module` from now on. Stops the system timer when processing runs (the
    /// module then starts its stream). GUI thread; takes the engine lock.
    void audioDeviceAcquired(int row, DeviceModule& module);

    /// The module of audio row `row` was removed (its stream already stopped): the
    /// row is free and forgets the module; when the row held the clock-master role
    /// the role is free and, while processing runs, the system timer takes over.
    /// A second call, or a row outside the table, does no harm.
    /// GUI thread; takes the engine lock.
    void audioDeviceReleased(int row);

    /// A device placed while processing runs (its acquire stopped the system timer)
    /// could not start: the system timer drives the blocks again. Nothing when
    /// processing does not run or the timer runs. GUI thread; takes the engine lock.
    void deviceFailedToStart();

    /// audioDeviceAcquired for a slave row. GUI thread; takes the engine lock.
    void slaveDeviceAcquired(int row, DeviceModule& module);
    /// audioDeviceReleased for a slave row. GUI thread; takes the engine lock.
    void slaveDeviceReleased(int row);

    /// A MIDI device module was placed for MIDI row `row`. GUI thread; takes the engine lock.
    void midiDeviceAcquired(int row, DeviceModule& module);
    /// The MIDI module of row `row` was removed: logs "DeviceManager : <name> was
    /// deallocated"; the row is free and forgets the module. GUI thread; takes the engine lock.
    void midiDeviceReleased(int row);

private:
    friend class Singleton<DeviceManager>;

    /// Which table holds the clock-master role.
    enum class MasterTable { None, Audio, Slave };

    DeviceManager();
    ~DeviceManager() override;

    void enumerateAudioDevices();
    void enumerateMidiDevices();
    void enumerateSlaveDevices();
    /// Starts the system timer for processing that lost or lacks its device driver;
    /// false, with the error reported, when it does not start.
    bool startSysTimer();
    bool claimClock(MasterTable table, int row, int outputs);
    bool claimClockForPlacing(MasterTable table, int row, int outputs, bool rowFree, const DeviceModule* rowModule,
                              const DeviceModule& module);
    void releaseMasterRow(MasterTable table, int row);

    std::unique_ptr<AudioDeviceSource> audioSource_;
    std::unique_ptr<MidiPortTable> midiPorts_;
    std::unique_ptr<SysTimer> sysTimer_;

    std::vector<AudioDeviceRecord> audioDevices_;
    std::vector<MidiDeviceRecord> midiDevices_;
    std::vector<MidiDeviceRecord> slaveDevices_;

    MasterTable masterTable_ = MasterTable::None;
    int masterRow_ = 0;

    std::atomic<bool> running_{false};
    std::atomic<std::int64_t> sampleTime_{0};
    std::atomic<float> cpuLoad_{0.0f};
    bool initialised_ = false;
    bool audioApiInitialised_ = false;
};

}  // namespace sarnox
