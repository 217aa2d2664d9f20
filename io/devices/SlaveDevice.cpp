// The slave device module: its link, its exchange callback as clock master, and its place in the layout.
//
// Implementation notes
//
// Who drives. As with the audio device, exactly one driver runs the blocks: a
// slave device placed while processing runs acquires its row (which stops the
// system timer) and starts its link under the engine lock; a link that cannot
// start hands the blocks back to the system timer at once. Removal stops the link
// (its thread has ended when stop returns) before the row is given back.
//
// Exchanges and blocks. The host always exchanges 256 frames; with a smaller block
// size each exchange runs 256 / block size engine blocks, each on its own slice of
// the host's channels, so the whole answer is filled.
//
// Failures in a block: as in the audio device, through the callbacks' shared error
// latch; the stop and the box are carried out on the GUI thread, which joins the
// link's thread (never the thread itself).

#include "io/devices/SlaveDevice.h"

#include <algorithm>
#include <cstring>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"
#include "io/devices/DeviceCallbackState.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

int clampChannels(int count) { return std::clamp(count, 0, SlaveShareLayout::channels); }

void zeroSlice(float* const* channels, int count, int from, int to) {
    if (!channels || to <= from) return;
    for (int c = 0; c < count; ++c)
        if (channels[c]) std::memset(channels[c] + from, 0, sizeof(float) * static_cast<std::size_t>(to - from));
}

}  // namespace

SlaveDevice::SlaveDevice(const std::string& typeId, int row, int inputCount, int outputCount, DeviceKind kind,
                         bool master)
    : master_(master),
      row_(row),
      kind_(kind),
      inputCount_(clampChannels(inputCount)),
      outputCount_(clampChannels(outputCount)) {
    setType(typeId);
    namePrefix_ = typeId;
    channelCounts_.sampleIn = static_cast<std::uint32_t>(outputCount_);
    channelCounts_.sampleOut = static_cast<std::uint32_t>(inputCount_);
    guiKind_ = GuiKind::None;
    capabilities_ = 0;
    logLine("SlaveDevice: " + typeId + " id:" + std::to_string(row) + " master:" + (master ? "1" : "0") +
            " ins:" + std::to_string(inputCount_) + " outs:" + std::to_string(outputCount_) + " allocated!");
}

SlaveDevice::~SlaveDevice() {
    if (playing()) stopLink();
    link_.reset();
    if (DeviceManager* manager = DeviceManager::existingInstance()) {
        // A device made but never placed gives back the role its factory claimed.
        if (acquired_ || (row_ >= 0 && row_ < manager->slaveDeviceCount() && manager->slaveDevice(row_).free))
            manager->slaveDeviceReleased(row_);
    }
    acquired_ = false;
}

bool SlaveDevice::init() {
    if (!allocateChannels()) return false;
    DeviceManager& manager = DeviceManager::instance();
    if (row_ >= 0 && row_ < manager.slaveDeviceCount()) setName(manager.slaveDevice(row_).displayName);
    link_ = std::make_unique<SlaveComWin32Shared>(this);
    return true;
}

// ---- Placing and removing ----

void SlaveDevice::addedToLayout() {
    DeviceManager& manager = DeviceManager::instance();
    EngineLockGuard guard;
    if (!manager.claimSlaveClockForPlacing(row_, *this)) {
        logLine("SlaveDevice: " + getType() + ", is not acquired: another device is the clock master");
        return;
    }
    manager.slaveDeviceAcquired(row_, *this);
    acquired_ = true;
    logLine("SlaveDevice: " + getType() + ", is now acquired");
    if (manager.running()) {
        if (!startLink()) manager.deviceFailedToStart();
    } else {
        playing_.store(false, std::memory_order_release);
    }
}

void SlaveDevice::removedFromLayout() {
    if (!acquired_) return;
    stopLink();  // before the release restarts the system timer
    DeviceManager::instance().slaveDeviceReleased(row_);
    acquired_ = false;
    logLine("SlaveDevice: " + getType() + ", is now freed");
}

// ---- The link ----

bool SlaveDevice::startLink() {
    EngineLockGuard guard;
    logLine("SlaveDevice: " + getName() + ", has received Play command...");
    if (playing()) return true;
    DeviceCallbackState::clearErrorLatch();
    DeviceCallbackState::watchGuiIdle();
    firstCallback_.store(true, std::memory_order_relaxed);
    if (!link_) {
        logLine("ERROR!!! _com is NULL!!!!");
        return false;
    }
    if (!link_->start()) {
        logLine("SlaveDevice: " + getName() + ", could not start its link");
        // A missing library was shown when the device was made; anything else is told now.
        if (link_->libraryState() == SlaveComWin32Shared::LibraryState::Ready)
            UserNotifier::error(getName(), tr("The link to the host program could not be started."));
        return false;
    }
    playing_.store(true, std::memory_order_release);
    logLine("SlaveDevice: " + getName() + ", has started Playing");
    return true;
}

void SlaveDevice::stopLink() {
    EngineLockGuard guard;
    if (!playing()) return;
    if (link_) link_->stop();
    logLine("SlaveDevice: " + getName() + " has Stopped!");
    playing_.store(false, std::memory_order_release);
    cpuLoad_.store(0.0f, std::memory_order_relaxed);
}

void SlaveDevice::reportCpuLoad() {
    if (!playing()) return;
    if (DeviceManager* manager = DeviceManager::existingInstance())
        manager->setCpuLoad(cpuLoad_.load(std::memory_order_relaxed));
}

// ---- The exchange ----

void SlaveDevice::slaveCallback(float* const* inputs, float* const* outputs, int frames) {
    if (frames < 0) frames = 0;
    const int blockSize = getBlockSize();
    const bool blockFits = blockSize > 0 && blockSize == StaticDSP::bufferSize;
    DeviceManager* manager =
        DeviceCallbackState::enterCallback(firstCallback_, "SlaveDevice in its first callback", blockFits);
    if (!manager) {
        zeroSlice(outputs, outputCount_, 0, frames);
        return;
    }

    const double startSeconds = StaticDSP::now();
    int done = 0;
    bool ranAll = true;
    while (done + blockSize <= frames) {
        for (int c = 0; c < SlaveShareLayout::channels; ++c) {
            currentInputs_[c] = (inputs && c < inputCount_ && inputs[c]) ? inputs[c] + done : nullptr;
            currentOutputs_[c] = (outputs && c < outputCount_ && outputs[c]) ? outputs[c] + done : nullptr;
        }
        BlockResult result = BlockResult::SkippedStopped;
        if (!DeviceCallbackState::runGuardedBlock(*manager, *this, result)) {
            zeroSlice(outputs, outputCount_, 0, frames);
            done = frames;
            ranAll = false;
            break;
        }
        if (result != BlockResult::Ran) ranAll = false;
        done += blockSize;
    }
    zeroSlice(outputs, outputCount_, done, frames);  // a block size that does not divide the exchange
    for (int c = 0; c < SlaveShareLayout::channels; ++c) {
        currentInputs_[c] = nullptr;
        currentOutputs_[c] = nullptr;
    }

    if (ranAll && frames > 0) {
        const float load = static_cast<float>((StaticDSP::now() - startSeconds) *
                                              static_cast<double>(StaticDSP::sampleRate) / frames);
        cpuLoad_.store(load, std::memory_order_relaxed);
        manager->setCpuLoad(load);
    }
    DeviceCallbackState::setBlockInProgress(false);
}

void SlaveDevice::pullOutputs(std::int64_t timeSamples) {
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(getBlockSize());
    for (int c = 0; c < outputCount_; ++c) {
        if (!currentOutputs_[c]) continue;
        std::memset(currentOutputs_[c], 0, bytes);
        pullDeviceOutput(c, timeSamples, currentOutputs_[c]);
    }
}

void SlaveDevice::silenceOutputs() {
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(getBlockSize());
    for (int c = 0; c < outputCount_; ++c)
        if (currentOutputs_[c]) std::memset(currentOutputs_[c], 0, bytes);
}

int SlaveDevice::pullDeviceOutput(int channel, std::int64_t timeSamples, float* buffer) {
    return pullInput(static_cast<std::uint16_t>(channel), timeSamples, buffer);
}

int SlaveDevice::getOutputBuffer(std::uint16_t channelId, std::int64_t timeSamples, float** sampleOut,
                                 MidiEventList* midiOut, float** magnitudeOut, float** frequencyOut) {
    if (!isActive() || !sampleOut || channelId >= inputCount_) return 0;
    float* output = getSampleOutputs()[channelId];
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(getBlockSize());
    if (currentInputs_[channelId])
        std::memcpy(output, currentInputs_[channelId], bytes);
    else
        std::memset(output, 0, bytes);
    *sampleOut = output;
    return getBlockSize();
}

}  // namespace sarnox
