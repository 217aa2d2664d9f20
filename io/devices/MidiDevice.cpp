// The MIDI device module: its port, its place in the layout, receiving and sending.
//
// Implementation notes
//
// Lifetime. The processing thread reaches the port through processMidi: an
// input module when a linked module pulls it, an output module in its clock
// tick. The destructor therefore leaves the clock's listeners and takes the
// port out of the module under the engine lock, and closes it only after the
// lock is released: no block can be inside processMidi then, and closing (which
// may wait for the system's MIDI thread) never holds up the blocks.

#include "io/devices/MidiDevice.h"

#include <exception>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/MidiListAppend.h"
#include "io/devices/MidiPort.h"
#include "platform/Log.h"

namespace sarnox {

MidiDevice::MidiDevice(const std::string& typeId, int index, int inputs, int outputs, DeviceKind kind,
                       bool master)
    : master_(master),
      index_(index),
      inputs_(inputs > 0 ? 1 : 0),
      outputs_(outputs > 0 ? 1 : 0),
      kind_(kind) {
    setType(typeId);
    namePrefix_ = typeId;
    logLine("MidiDevice: " + typeId + " id:" + std::to_string(index) + " master:" + (master ? "1" : "0") +
            " ins:" + std::to_string(inputs) + " outs:" + std::to_string(outputs) + " allocated!");
    // The port's outputs are the module's inputs and the other way round.
    channelCounts_.midiIn = static_cast<std::uint32_t>(outputs_);
    channelCounts_.midiOut = static_cast<std::uint32_t>(inputs_);
    if (kind_ == DeviceKind::Input) createCCParameters(0);
    guiKind_ = GuiKind::None;
    capabilities_ = 0;
}

MidiDevice::~MidiDevice() {
    DeviceManager* manager = DeviceManager::existingInstance();
    std::unique_ptr<MidiPort> port;
    {
        EngineLockGuard guard;
        if (listening_ && manager) manager->removeListenerLocked(this);
        listening_ = false;
        port = std::move(port_);
    }
    if (port) {
        try {
            port->close();
            port.reset();
        } catch (...) {
            logLine("ERROR: unknown exception on MIDIDevicee dtor " + getType());
        }
    }
    if (acquired_ && manager) manager->midiDeviceReleased(index_);
    acquired_ = false;
}

bool MidiDevice::init() {
    try {
        port_ = std::make_unique<MidiPort>(index_);
    } catch (...) {
        logLine("ERROR: init Of MIDIDevice " + getType());
        return false;
    }
    if (!allocateChannels()) return false;

    DeviceManager& manager = DeviceManager::instance();
    if (index_ >= 0 && index_ < manager.midiDeviceCount()) setName(manager.midiDevice(index_).displayName);
    parameterChanged(-1);
    if (outputs_ > 0 && !listening_) {
        manager.addListener(this);
        listening_ = true;
    }
    if (manager.running()) play();
    return true;
}

// ---- Placing and removing ----

void MidiDevice::addedToLayout() {
    DeviceManager::instance().midiDeviceAcquired(index_, *this);
    acquired_ = true;
    logLine("MidiDevice: " + getType() + ", is now acquired");
}

void MidiDevice::removedFromLayout() {
    if (acquired_) DeviceManager::instance().midiDeviceReleased(index_);
    acquired_ = false;
    logLine("MidiDevice: " + getType() + ", is now freed");
}

// ---- Play and stop ----

void MidiDevice::play() {
    EngineLockGuard guard;
    try {
        if (port_) port_->startInput();
    } catch (...) {
        logLine("ERROR: MidiDevice: " + getType() + " unknown exception in play");
    }
    playing_.store(true, std::memory_order_release);
}

void MidiDevice::stop() {
    EngineLockGuard guard;
    try {
        if (port_) port_->reset();
    } catch (...) {
        logLine("ERROR: MidiDevice: " + getType() + " unknown exception in stop");
    }
    playing_.store(false, std::memory_order_release);
}

bool MidiDevice::startDevice() {
    play();
    return true;
}

// ---- The block ----

void MidiDevice::tick(std::int64_t timeSamples) {
    clearMidiOutputs();
    pullMidiInputs(0, timeSamples);
    processMidi(getMidiInputs(), getMidiOutputs());
    clearMidiInputs();
}

void MidiDevice::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) {
    if (inputs_ == 1) {
        if (!outputs.empty()) receive(outputs[0]);
    } else if (!inputs.empty()) {
        send(inputs[0]);
    }
}

void MidiDevice::receive(MidiEventList& output) {
    if (!port_) return;
    const int blockSize = getBlockSize();
    MidiPort::Message message;
    for (int i = 0; i < kMessagesPerBlock; ++i) {
        if (!port_->nextMessage(message)) continue;
        MidiEvent event;
        event.status = message.status;
        event.data1 = message.data1;
        event.data2 = message.data2;
        event.timeStamp = message.timeStampMs;
        event.sampleOffset = static_cast<std::uint32_t>(i < blockSize ? i : blockSize - 1);
        pushMidiEvent(output, event);
    }
    applyIncomingCCs(output);
}

void MidiDevice::send(const MidiEventList& input) {
    if (!port_) return;
    MidiPort::Message message;
    for (const MidiEvent& event : input) {
        message.status = event.status;
        message.data1 = event.data1;
        message.data2 = event.data2;
        port_->send(message);
    }
}

}  // namespace sarnox
