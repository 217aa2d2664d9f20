// The device manager: device tables, clock-master role, start and stop, and the block cycle.
//
// Implementation notes
//
// Lock order and the block cycle. The engine lock comes before every other lock
// of the program. runBlock() is the only place on the processing side that
// touches it, and it only try-locks: a block that finds the lock held (the GUI is
// editing, or start/stop/acquire/release below is running) is silenced and
// counted, and the sample time does not move. Nothing inside a block waits on any
// lock. Everything on the GUI side here holds the engine lock while it changes the
// tables, the clock-master role or the listener list, and while it starts or stops
// drivers. That cannot deadlock: stopping a driver waits for its block to end
// (the system timer joins its thread, PortAudio waits for the callback), and such a
// block can only be skipping, since the lock is taken.
//
// Master switching. While processing runs exactly one driver calls runBlock():
// the started audio device, else the started slave device, else the system timer.
// A device placed while running stops the timer before it starts its stream; the
// master device's release restarts the timer after the device stopped its stream.
// Both switches happen under the engine lock, so the last block of one driver
// never overlaps the first of the next.
//
// Ownership. Device modules belong to the group they are placed in. A row only
// points at its module while the row is in use, and shutdown never deletes one.

#include "engine/DeviceManager.h"

#include <cassert>
#include <filesystem>
#include <string>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define GIZMOL_HAVE_MXCSR 1
#endif

#include "engine/BlockScheduleRefresher.h"
#include "engine/DeviceModule.h"
#include "engine/EngineLock.h"
#include "engine/Gizmol.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/StaticDSP.h"
#include "engine/SyncSourceManager.h"
#include "engine/SysTimer.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

const std::string dashLine(79, '-');

/// Sets flush-to-zero and denormals-are-zero for one block and restores the previous mode.
class ScopedFlushDenormals {
public:
#ifdef GIZMOL_HAVE_MXCSR
    ScopedFlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr(saved_); }

private:
    unsigned int saved_;
#endif
};

template <typename Row>
bool inTable(const std::vector<Row>& table, int row) {
    return row >= 0 && static_cast<std::size_t>(row) < table.size();
}

template <typename Row>
bool inUse(const Row& row) {
    return !row.free && row.usable && row.module;
}

void reportNothingDrives() {
    logErrorLine("DeviceManager: the system timer could not be started, processing is stopped");
    UserNotifier::error(tr("Error"), tr("Processing could not start: the system timer could not be started."));
}

}  // namespace

DeviceManager::DeviceManager() = default;

DeviceManager::~DeviceManager() {
    if (initialised_) shutdown();
}

// ---- Set-up and processing ----

void DeviceManager::setAudioDeviceSource(std::unique_ptr<AudioDeviceSource> source) {
    EngineLockGuard guard;
    audioSource_ = std::move(source);
}

void DeviceManager::setMidiPortTable(std::unique_ptr<MidiPortTable> table) {
    EngineLockGuard guard;
    midiPorts_ = std::move(table);
}

void DeviceManager::init() {
    EngineLockGuard guard;
    if (!audioSource_) audioSource_ = AudioDeviceSource::makePortAudio();
    if (!midiPorts_) midiPorts_ = MidiPortTable::makeEmpty();

    running_.store(false, std::memory_order_release);
    logLine("Using " + audioSource_->versionText());
    if (initialised_) return;
    initialised_ = true;
    // Edits make the block schedules stale; the GUI's idle time compiles them again.
    GuiIdleGenerator::instance().addListener(&BlockScheduleRefresher::instance());

    logLine("Initialising Devices...");
    logLine(dashLine);
    sampleTime_.store(0, std::memory_order_relaxed);
    masterTable_ = MasterTable::None;
    masterRow_ = 0;
    cpuLoad_.store(0.0f, std::memory_order_relaxed);

    audioSource_->initialize();
    audioApiInitialised_ = true;
    logLine("Passed Pa_Initialize()");

    enumerateAudioDevices();
    enumerateMidiDevices();
    enumerateSlaveDevices();

    sysTimer_ = std::make_unique<SysTimer>(*this);
    logLine("SysTimer created");
}

bool DeviceManager::start() {
    // The pulls of the first blocks run flat.
    Gizmol::refreshBlockSchedules();
    {
        EngineLockGuard guard;
        if (!initialised_) {
            // Before init, or after shutdown: there are no devices and no timer.
            logErrorLine("DeviceManager: start before init or after shutdown, processing is stopped");
            return false;
        }
        if (running()) return true;
        // A block that faulted before the stop may have left modules marked as pulling.
        Gizmol::clearPullMarks();

        bool deviceStarted = false;
        for (AudioDeviceRecord& row : audioDevices_)
            if (inUse(row) && row.module->startDevice()) deviceStarted = true;
        if (!deviceStarted)
            for (MidiDeviceRecord& row : slaveDevices_)
                if (inUse(row) && row.module->startDevice()) deviceStarted = true;

        Clock::start(sampleTime());
        if (deviceStarted || sysTimer_->start()) {
            for (MidiDeviceRecord& row : midiDevices_)
                if (inUse(row)) row.module->startDevice();
            running_.store(true, std::memory_order_release);
            return true;
        }
        // Nothing would tick: processing stays stopped, and the listeners that were
        // told of the start hear of the stop.
        Clock::stop(sampleTime());
    }
    reportNothingDrives();
    return false;
}

void DeviceManager::stop() {
    EngineLockGuard guard;
    if (!running()) return;
    running_.store(false, std::memory_order_release);
    for (AudioDeviceRecord& row : audioDevices_)
        if (inUse(row)) row.module->stopDevice();
    for (MidiDeviceRecord& row : slaveDevices_)
        if (inUse(row)) row.module->stopDevice();
    if (sysTimer_) sysTimer_->stop();
    for (MidiDeviceRecord& row : midiDevices_)
        if (inUse(row)) row.module->stopDevice();
    cpuLoad_.store(0.0f, std::memory_order_relaxed);
    Clock::stop(sampleTime());
}

void DeviceManager::shutdown() {
    EngineLockGuard guard;
    stop();
    if (audioApiInitialised_) {
        audioSource_->terminate();
        audioApiInitialised_ = false;
        logLine("Passed Pa_Terminate()");
    }
    audioDevices_.clear();
    midiDevices_.clear();
    slaveDevices_.clear();
    masterTable_ = MasterTable::None;
    if (sysTimer_) {
        sysTimer_->stop();
        sysTimer_.reset();
    }
    // The next init sets everything up again.
    initialised_ = false;
}

bool DeviceManager::sysTimerRunning() const {
    EngineLockGuard guard;
    return sysTimer_ && sysTimer_->isRunning();
}

bool DeviceManager::startSysTimer() {
    if (sysTimer_->isRunning() || sysTimer_->start()) return true;
    stop();
    return false;
}

// ---- The block cycle ----

BlockResult DeviceManager::runBlock(BlockDriver& driver) {
    if (!running()) {
        driver.silenceOutputs();
        return BlockResult::SkippedStopped;
    }
    ScopedFlushDenormals flushDenormals;
    BlockLockGuard lock;
    if (!lock.ownsLock()) {
        driver.silenceOutputs();
        EngineLock::instance().countSkippedBlock();
        return BlockResult::SkippedLocked;
    }
    if (!running()) {  // stop() ran between the check above and the try-lock
        driver.silenceOutputs();
        return BlockResult::SkippedStopped;
    }
    const std::int64_t blockTime = sampleTime();
    tickSyncSources();
    driver.pullOutputs(blockTime);
    tick();
    return BlockResult::Ran;
}

void DeviceManager::tickSyncSources() {
    // The manager exists once a tempo source registered; the block never creates it.
    if (SyncSourceManager* sources = SyncSourceManager::existingInstance()) sources->tickSources();
}

void DeviceManager::tick() {
    const std::int64_t blockTime = sampleTime_.load(std::memory_order_relaxed);
    Clock::tick(blockTime);
    sampleTime_.store(blockTime + StaticDSP::bufferSize, std::memory_order_relaxed);
}

// ---- Device tables and the clock-master role ----

int DeviceManager::audioDeviceCount() const {
    EngineLockGuard guard;
    return static_cast<int>(audioDevices_.size());
}

AudioDeviceRecord DeviceManager::audioDevice(int row) const {
    EngineLockGuard guard;
    assert(inTable(audioDevices_, row) && "audio row outside the table");
    return inTable(audioDevices_, row) ? audioDevices_[row] : AudioDeviceRecord{};
}

int DeviceManager::midiDeviceCount() const {
    EngineLockGuard guard;
    return static_cast<int>(midiDevices_.size());
}

MidiDeviceRecord DeviceManager::midiDevice(int row) const {
    EngineLockGuard guard;
    assert(inTable(midiDevices_, row) && "MIDI row outside the table");
    return inTable(midiDevices_, row) ? midiDevices_[row] : MidiDeviceRecord{};
}

std::optional<MidiPortEntry> DeviceManager::midiPortEntry(int index) const {
    EngineLockGuard guard;
    if (!midiPorts_ || index < 0 || index >= MidiPortTable::maxEntries) return std::nullopt;
    try {
        return midiPorts_->deviceEntry(index);
    } catch (...) {
        return std::nullopt;
    }
}

int DeviceManager::slaveDeviceCount() const {
    EngineLockGuard guard;
    return static_cast<int>(slaveDevices_.size());
}

MidiDeviceRecord DeviceManager::slaveDevice(int row) const {
    EngineLockGuard guard;
    assert(inTable(slaveDevices_, row) && "slave row outside the table");
    return inTable(slaveDevices_, row) ? slaveDevices_[row] : MidiDeviceRecord{};
}

int DeviceManager::addSlaveDevice(const MidiDeviceRecord& row) {
    EngineLockGuard guard;
    slaveDevices_.push_back(row);
    return static_cast<int>(slaveDevices_.size()) - 1;
}

bool DeviceManager::clockMaster() const {
    EngineLockGuard guard;
    return masterTable_ != MasterTable::None;
}

bool DeviceManager::claimClock(MasterTable table, int row, int outputs) {
    if (outputs < 1) return false;
    if (masterTable_ != MasterTable::None) return false;  // the holder's row included: one module per row
    masterTable_ = table;
    masterRow_ = row;
    return true;
}

bool DeviceManager::claimAudioClock(int row) {
    EngineLockGuard guard;
    if (!inTable(audioDevices_, row)) return false;
    return claimClock(MasterTable::Audio, row, audioDevices_[row].maxOutputs);
}

bool DeviceManager::claimSlaveClock(int row) {
    EngineLockGuard guard;
    if (!inTable(slaveDevices_, row)) return false;
    return claimClock(MasterTable::Slave, row, slaveDevices_[row].hasOutput);
}

bool DeviceManager::claimClockForPlacing(MasterTable table, int row, int outputs, bool rowFree,
                                         const DeviceModule* rowModule, const DeviceModule& module) {
    const bool holdsRole = masterTable_ == table && masterRow_ == row;
    if (rowModule == &module) return holdsRole;
    if (!rowFree) return false;
    // The role held by a free row was claimed by the factory for the module it made.
    return holdsRole || claimClock(table, row, outputs);
}

bool DeviceManager::claimAudioClockForPlacing(int row, const DeviceModule& module) {
    EngineLockGuard guard;
    if (!inTable(audioDevices_, row)) return false;
    const AudioDeviceRecord& record = audioDevices_[row];
    return claimClockForPlacing(MasterTable::Audio, row, record.maxOutputs, record.free, record.module, module);
}

bool DeviceManager::claimSlaveClockForPlacing(int row, const DeviceModule& module) {
    EngineLockGuard guard;
    if (!inTable(slaveDevices_, row)) return false;
    const MidiDeviceRecord& record = slaveDevices_[row];
    return claimClockForPlacing(MasterTable::Slave, row, record.hasOutput, record.free, record.module, module);
}

bool DeviceManager::claimMidiClock(int row) { return false; }

void DeviceManager::audioDeviceAcquired(int row, DeviceModule& module) {
    EngineLockGuard guard;
    if (!inTable(audioDevices_, row)) return;
    if (running() && sysTimer_ && sysTimer_->isRunning()) sysTimer_->stop();
    audioDevices_[row].free = false;
    audioDevices_[row].module = &module;
}

void DeviceManager::deviceFailedToStart() {
    bool timerStarted = true;
    {
        EngineLockGuard guard;
        if (running() && sysTimer_) timerStarted = startSysTimer();
    }
    if (!timerStarted) reportNothingDrives();
}

void DeviceManager::slaveDeviceAcquired(int row, DeviceModule& module) {
    EngineLockGuard guard;
    if (!inTable(slaveDevices_, row)) return;
    if (running() && sysTimer_ && sysTimer_->isRunning()) sysTimer_->stop();
    slaveDevices_[row].free = false;
    slaveDevices_[row].module = &module;
}

void DeviceManager::releaseMasterRow(MasterTable table, int row) {
    bool timerStarted = true;
    {
        EngineLockGuard guard;
        if (masterTable_ != table || masterRow_ != row) return;
        masterTable_ = MasterTable::None;
        if (running() && sysTimer_) timerStarted = startSysTimer();
    }
    if (!timerStarted) reportNothingDrives();
}

void DeviceManager::audioDeviceReleased(int row) {
    {
        EngineLockGuard guard;
        if (!inTable(audioDevices_, row)) return;
        audioDevices_[row].free = true;
        audioDevices_[row].module = nullptr;
    }
    releaseMasterRow(MasterTable::Audio, row);
}

void DeviceManager::slaveDeviceReleased(int row) {
    {
        EngineLockGuard guard;
        if (!inTable(slaveDevices_, row)) return;
        slaveDevices_[row].free = true;
        slaveDevices_[row].module = nullptr;
    }
    releaseMasterRow(MasterTable::Slave, row);
}

void DeviceManager::midiDeviceAcquired(int row, DeviceModule& module) {
    EngineLockGuard guard;
    if (!inTable(midiDevices_, row)) return;
    midiDevices_[row].free = false;
    midiDevices_[row].module = &module;
}

void DeviceManager::midiDeviceReleased(int row) {
    EngineLockGuard guard;
    if (!inTable(midiDevices_, row)) return;
    logLine("DeviceManager : " + midiDevices_[row].displayName + " was deallocated");
    midiDevices_[row].free = true;
    midiDevices_[row].module = nullptr;
}

// ---- Enumeration ----

void DeviceManager::enumerateSlaveDevices() {
    slaveDevices_.clear();
    const std::string base = AppConfig::instance().readString("/base_dir", "");
    if (base.empty()) return;
    const std::string path = base + "/" + slaveLibraryFile;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return;
    MidiDeviceRecord row;
    row.kind = DeviceKind::Duplex;
    row.displayName = "GizmolShare(duplex)";
    row.hasInput = 16;
    row.hasOutput = 16;
    row.free = true;
    row.usable = true;
    slaveDevices_.push_back(row);
    logLine("Slave host library found: " + path);
}

void DeviceManager::enumerateAudioDevices() {
    audioDevices_.clear();
    logLine("Now enumerating Audio Devices...");
    const int count = audioSource_->deviceCount();
    logLine("Passed Pa_CountDevices()");
    if (count < 0) {
        logLine("ERROR: Pa_CountDevices returned " + std::to_string(count));
        logErrorLine("An error occured while using the portaudio stream");
        logErrorLine("Error number: " + std::to_string(count));
        logErrorLine("Error message: " + audioSource_->errorText(count));
        return;
    }

    logLine("Found " + std::to_string(count) + " :");
    for (int i = 0; i < count; ++i) {
        audioDevices_.emplace_back();
        AudioDeviceRecord& row = audioDevices_.back();
        logLine(dashLine);
        logLine("Dev:" + std::to_string(i));
        try {
            const std::optional<AudioDeviceInfo> info = audioSource_->deviceInfo(i);
            if (!info) {
                logLine(" pointer is null! skipping device");
                row.usable = false;
                row.listed = false;
                continue;
            }
            row.usable = true;
            row.listed = true;
            row.free = true;
            row.module = nullptr;
            row.maxInputs = info->maxInputChannels;
            row.maxOutputs = info->maxOutputChannels;
            row.lowInputLatencySeconds = info->defaultLowInputLatencySeconds;
            row.lowOutputLatencySeconds = info->defaultLowOutputLatencySeconds;
            row.highInputLatencySeconds = info->defaultHighInputLatencySeconds;
            row.highOutputLatencySeconds = info->defaultHighOutputLatencySeconds;
            row.defaultSampleRateHz = info->defaultSampleRateHz;
            row.hostApiName = info->hostApiName;

            // Classify by direction.
            if (row.maxInputs >= 1 && row.maxOutputs >= 1) {
                row.kind = DeviceKind::Duplex;
                row.displayName = info->name + "(duplex)";
                row.inputDevice = i;
                row.outputDevice = i;
                row.deviceName = info->name;
            } else if (row.maxInputs >= 1) {
                row.kind = DeviceKind::Input;
                row.displayName = info->name + "(in)";
                row.listed = false;
                row.inputDevice = i;
                row.deviceName = info->name;
            } else if (row.maxOutputs >= 1) {
                row.kind = DeviceKind::Output;
                row.displayName = info->name + "(out)";
                row.outputDevice = i;
                row.deviceName = info->name;
            } else {
                // No direction at all: nothing could be placed for it.
                logLine("This device is way screwed up!");
                row.listed = false;
            }

            logLine("API  = " + row.hostApiName);
            logLine("Name = " + info->name);
            logLine(" Max Inputs   = " + std::to_string(row.maxInputs) +
                    ", Max Outputs = " + std::to_string(row.maxOutputs));
            logLine("Default LowInputLatency:" + formatFloat(row.lowInputLatencySeconds));
            logLine("Default LowOutputLatency:" + formatFloat(row.lowOutputLatencySeconds));
            logLine("Default HighInputLatency:" + formatFloat(row.highInputLatencySeconds));
            logLine("Default HighOutputLatency:" + formatFloat(row.highOutputLatencySeconds));
            logLine("Default SampleRate:" + formatFloat(row.defaultSampleRateHz));
        } catch (...) {
            logLine("Dev:" + std::to_string(i) +
                    " has caused an unknown exception while gizmol fetched info from it");
            row.usable = false;
            row.listed = false;
        }
    }

    // Pair every output with the inputs of equal name and host API into duplex rows.
    for (std::size_t j = 0; j < audioDevices_.size(); ++j) {
        for (std::size_t o = 0; o < audioDevices_.size(); ++o) {
            const AudioDeviceRecord& out = audioDevices_[j];
            const AudioDeviceRecord& in = audioDevices_[o];
            if (!out.usable || out.kind != DeviceKind::Output || !in.usable || in.kind != DeviceKind::Input) continue;
            if (out.deviceName != in.deviceName || out.hostApiName != in.hostApiName) continue;
            AudioDeviceRecord duplex;
            duplex.kind = DeviceKind::Duplex;
            duplex.usable = true;
            duplex.listed = true;
            duplex.free = true;
            duplex.hostApiName = out.hostApiName;
            duplex.deviceName = out.deviceName;
            duplex.displayName = out.deviceName + "(duplex)";
            duplex.maxInputs = in.maxInputs;
            duplex.maxOutputs = out.maxOutputs;
            duplex.inputDevice = in.inputDevice;
            duplex.outputDevice = out.outputDevice;
            duplex.lowInputLatencySeconds = in.lowInputLatencySeconds;
            duplex.highInputLatencySeconds = in.highInputLatencySeconds;
            duplex.lowOutputLatencySeconds = out.lowOutputLatencySeconds;
            duplex.highOutputLatencySeconds = out.highOutputLatencySeconds;
            duplex.defaultSampleRateHz = out.defaultSampleRateHz;
            audioDevices_.push_back(std::move(duplex));
        }
    }
}

void DeviceManager::enumerateMidiDevices() {
    midiDevices_.clear();
    logLine("Now enumerating MIDI Devices...");
    int count = midiPorts_->midiDeviceCount();
    if (count > MidiPortTable::maxEntries) count = MidiPortTable::maxEntries;  // the table holds no more
    if (count < 0) count = 0;
    for (int i = 0; i < count; ++i) {
        midiDevices_.emplace_back();
        MidiDeviceRecord& row = midiDevices_.back();
        try {
            const std::optional<MidiPortEntry> entry = midiPorts_->deviceEntry(i);
            if (!entry) {
                row.usable = false;
                continue;
            }
            row.hasInput = entry->isInput ? 1 : 0;
            row.hasOutput = entry->isOutput ? 1 : 0;
            row.free = true;
            row.usable = true;
            if (row.hasInput && row.hasOutput) {
                row.kind = DeviceKind::Duplex;
                row.displayName = entry->name + "(duplex)";
            } else if (row.hasOutput) {
                row.kind = DeviceKind::Output;
                row.displayName = entry->name + "(out)";
            } else if (row.hasInput) {
                row.kind = DeviceKind::Input;
                row.displayName = entry->name + "(in)";
            } else {
                logLine("Midi_" + std::to_string(i) + " " + entry->name + " is neither an input nor an output");
                row.displayName = entry->name;
                row.usable = false;  // nothing could be placed for it
                continue;
            }
        } catch (...) {
            row.usable = false;
            continue;
        }
        const char* kindSuffix =
            row.kind == DeviceKind::Duplex ? "(duplex)" : row.kind == DeviceKind::Output ? "(out)" : "(in)";
        logLine("Midi_" + std::to_string(i) + " " + row.displayName + kindSuffix);
    }
    logLine(dashLine);
}

}  // namespace sarnox
