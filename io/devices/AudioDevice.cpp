// The audio device module: its stream, its callback as clock master, and its place in the layout.
//
// Implementation notes
//
// Who drives. While processing runs, exactly one driver calls
// DeviceManager::runBlock. A device placed while processing runs acquires its
// row (which stops the system timer) and starts its stream, both under the engine
// lock, so no block of either driver runs in between; a stream that fails to start
// hands the blocks back to the system timer. Removal closes the stream first (no
// callback runs once the close returns) and only then gives the row back, which
// restarts the system timer: the two never drive together.
//
// Failures in a block. The callback runs the block inside a FaultGuard. A C++
// exception unwinds runBlock normally (the engine lock and the floating-point mode
// are restored by their guards). A processor fault leaves runBlock without
// unwinding, so the callback releases the block's engine lock itself
// (EngineLock::isProcessingBlock tells whether it is still held) and restores the
// floating-point mode. Either way the error latch is set once and the stop and the
// box are handed to the GUI thread (DeviceCallbackState): the callback never
// closes its own stream and never opens a window. Modules the fault jumped out of
// may be left half-way; the latch keeps every later callback out until the next
// stream start.
//
// Real time. The callback copies, pulls through runBlock and stores atomics; it
// allocates nothing and logs through ProcessingLog only. "Device Details" is
// composed on the GUI thread, once per stream start.

#include "io/devices/AudioDevice.h"

#include <cstring>
#include <locale>
#include <sstream>

#include "engine/AlignedMemory.h"
#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "io/devices/AudioStreamBackend.h"
#include "io/devices/DeviceCallbackState.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

const std::string dashLine(79, '-');

void zeroChannels(float* const* channels, int count, unsigned long frames) {
    if (!channels) return;
    for (int c = 0; c < count; ++c)
        if (channels[c]) std::memset(channels[c], 0, sizeof(float) * frames);
}

}  // namespace

const char* const AudioDevice::noInfoText = "no info yet, processing not started";

AudioDevice::AudioDevice(const std::string& typeId, int row, int inputCount, int outputCount, DeviceKind kind,
                         bool master)
    : master_(master),
      row_(row),
      kind_(kind),
      inputCount_(inputCount > 0 ? inputCount : 0),
      outputCount_(outputCount > 0 ? outputCount : 0) {
    setType(typeId);
    namePrefix_ = typeId;
    DeviceManager& manager = DeviceManager::instance();
    if (row >= 0 && row < manager.audioDeviceCount()) {
        const AudioDeviceRecord record = manager.audioDevice(row);
        inputDevice_ = record.inputDevice;
        outputDevice_ = record.outputDevice;
    }
    channelCounts_.sampleIn = static_cast<std::uint32_t>(outputCount_);
    channelCounts_.sampleOut = static_cast<std::uint32_t>(inputCount_);
    guiKind_ = GuiKind::Generic;
    capabilities_ = 0;
    Parameter* details = addParameter(std::make_unique<Parameter>(
        this, DetailsParameter, tr("Device Details"), std::string(noInfoText), ParameterWidget::TextArea, false,
        std::string(), ParameterCurve::Linear));
    if (details) details->setSaveable(false);
    // The ASIO control panel (parameter 1) has no host API to come from here.
    logLine("AudioDevice: " + typeId + " id:" + std::to_string(row) + " master:" + (master ? "1" : "0") +
            " ins:" + std::to_string(inputCount_) + " outs:" + std::to_string(outputCount_) + " allocated!");
}

AudioDevice::~AudioDevice() {
    if (playing()) closeStream();
    stream_.reset();
    freeAligned2D(captureBuffers_);
    freeAligned2D(playBuffers_);
    captureBuffers_ = playBuffers_ = nullptr;
    // Gives the row back when placed; a device made but never placed gives back
    // the clock-master role its factory claimed for the (free) row.
    if (DeviceManager* manager = DeviceManager::existingInstance()) {
        if (acquired_ || (row_ >= 0 && row_ < manager->audioDeviceCount() && manager->audioDevice(row_).free))
            manager->audioDeviceReleased(row_);
    }
    acquired_ = false;
}

bool AudioDevice::init() {
    if (!allocateChannels()) return false;
    const std::size_t blockSize = static_cast<std::size_t>(getBlockSize());
    freeAligned2D(captureBuffers_);
    freeAligned2D(playBuffers_);
    captureBuffers_ = inputCount_ > 0 ? allocAligned2D(static_cast<std::size_t>(inputCount_), blockSize) : nullptr;
    playBuffers_ = outputCount_ > 0 ? allocAligned2D(static_cast<std::size_t>(outputCount_), blockSize) : nullptr;
    if ((inputCount_ > 0 && !captureBuffers_) || (outputCount_ > 0 && !playBuffers_)) return false;
    loadFactor_ = static_cast<float>(StaticDSP::sampleRate) / static_cast<float>(StaticDSP::bufferSize);

    DeviceManager& manager = DeviceManager::instance();
    if (row_ >= 0 && row_ < manager.audioDeviceCount()) setName(manager.audioDevice(row_).displayName);

    const int result = AudioStreamBackend::current().checkFormat(streamRequest());
    if (result != 0) {
        reportStreamError(result);
        return false;
    }
    return true;
}

// ---- Placing and removing ----

void AudioDevice::addedToLayout() {
    DeviceManager& manager = DeviceManager::instance();
    EngineLockGuard guard;  // no block runs between the acquire and the stream start
    if (!manager.claimAudioClockForPlacing(row_, *this)) {
        setDetails("Not started: another audio device is on the patchbay.");
        logLine("AudioDevice: " + getType() + ", is not acquired: another device is the clock master");
        return;
    }
    manager.audioDeviceAcquired(row_, *this);
    acquired_ = true;
    logLine("AudioDevice: " + getType() + ", is now acquired");
    if (manager.running()) {
        if (!startStream()) manager.deviceFailedToStart();
    } else {
        playing_.store(false, std::memory_order_release);
    }
}

void AudioDevice::removedFromLayout() {
    if (!acquired_) return;  // a refused placing holds nothing
    stopStream();            // before the release restarts the system timer
    DeviceManager::instance().audioDeviceReleased(row_);
    acquired_ = false;
    logLine("AudioDevice: " + getType() + ", is now freed");
}

// ---- The stream ----

AudioStreamRequest AudioDevice::streamRequest() const {
    AudioStreamRequest request;
    if (kind_ == DeviceKind::Duplex) {
        request.inputDevice = inputDevice_;
        request.inputChannels = inputCount_;
    }
    request.outputDevice = outputDevice_;
    request.outputChannels = outputCount_;
    request.sampleRateHz = static_cast<double>(StaticDSP::sampleRate);
    request.framesPerBuffer = static_cast<unsigned long>(StaticDSP::bufferSize);
    return request;
}

bool AudioDevice::startStream() {
    EngineLockGuard guard;
    logLine("AudioDevice: " + getType() + ", has received Play command...");
    if (playing()) return true;
    DeviceCallbackState::clearErrorLatch();
    DeviceCallbackState::watchGuiIdle();
    firstCallback_.store(true, std::memory_order_relaxed);

    AudioStreamBackend& backend = AudioStreamBackend::current();
    std::unique_ptr<AudioStream> stream;
    int result = backend.open(streamRequest(), &AudioDevice::streamCallback, this, stream);
    if (result != 0 || !stream) {
        reportStreamError(result);
        return false;
    }
    result = stream->start();
    if (result != 0) {
        // Opened but not started: closed at once, so no stream is left behind.
        stream->close();
        reportStreamError(result);
        return false;
    }
    stream_ = std::move(stream);
    playing_.store(true, std::memory_order_release);
    logLine("AudioDevice: " + getType() + ", has started Playing");
    updateDeviceDetails();
    return true;
}

void AudioDevice::stopStream() {
    EngineLockGuard guard;
    if (!playing()) return;
    setDetails(noInfoText);
    closeStream();
}

void AudioDevice::closeStream() {
    if (stream_) {
        const int result = stream_->close();
        stream_.reset();
        if (result != 0) reportStreamError(result);
    }
    logLine("AudioDevice: " + getType() + " has Stopped!");
    playing_.store(false, std::memory_order_release);
    cpuLoad_.store(0.0f, std::memory_order_relaxed);
}

void AudioDevice::reportStreamError(int errorCode) {
    AudioStreamBackend& backend = AudioStreamBackend::current();
    const std::string text = backend.errorText(errorCode);
    logLine(dashLine);
    logLine("AudioDevice: " + getType());
    logLine("Error number: " + std::to_string(errorCode) + " message: " + text);
    logLine(dashLine);
    if (backend.refusesSampleRate(errorCode))
        UserNotifier::error(getName(), sampleRateRefusalText());
    else
        UserNotifier::error(getName(), "Portaudio error (" + std::to_string(errorCode) + "): " + text);
}

std::string AudioDevice::sampleRateRefusalText() const {
    // What the user can change: the program's rate, which takes effect at the next start.
    const std::string programRate = formatFloat(StaticDSP::sampleRate) + " Hz";
    double deviceRateHz = 0.0;
    DeviceManager& manager = DeviceManager::instance();
    if (row_ >= 0 && row_ < manager.audioDeviceCount()) deviceRateHz = manager.audioDevice(row_).defaultSampleRateHz;
    if (deviceRateHz > 0.0 && deviceRateHz != static_cast<double>(StaticDSP::sampleRate)) {
        const std::string deviceRate = formatFloat(deviceRateHz) + " Hz";
        return "The device runs at " + deviceRate + ", Gizmol at " + programRate + ". Choose " + deviceRate +
               " as the Sample Rate under Edit > Preferences and restart Gizmol.";
    }
    return "The device does not run at " + programRate + ", the sample rate of Gizmol. Choose a rate the device "
           "takes as the Sample Rate under Edit > Preferences and restart Gizmol.";
}

// ---- Parameters ----

void AudioDevice::parameterChanged(int id) { Gizmol::parameterChanged(id); }

void AudioDevice::setDetails(const std::string& text) {
    setParameterString(DetailsParameter, text);
    notifyParameterChanged(DetailsParameter);
}

void AudioDevice::updateDeviceDetails() {
    if (!playing() || !stream_) return;
    const std::optional<AudioStreamLatency> latency = stream_->latency();
    if (!latency) return;
    std::ostringstream text;
    text.imbue(std::locale::classic());
    if (kind_ == DeviceKind::Duplex) text << "Input  Latency:" << latency->inputSeconds * 1000.0 << " ms.\n";
    text << "Output Latency:" << latency->outputSeconds * 1000.0 << " ms.\n";
    setDetails(text.str());
}

// ---- The block ----

int AudioDevice::streamCallback(const float* const* inputs, float* const* outputs, unsigned long frameCount,
                                void* userData) {
    return static_cast<AudioDevice*>(userData)->processCallback(inputs, outputs, frameCount);
}

int AudioDevice::processCallback(const float* const* inputs, float* const* outputs, unsigned long frameCount) {
    // Never more than one block: a call of any other size plays silence.
    const int blockSize = getBlockSize();
    const bool oneBlock = frameCount == static_cast<unsigned long>(blockSize) && blockSize == StaticDSP::bufferSize;
    DeviceManager* manager =
        DeviceCallbackState::enterCallback(firstCallback_, "AudioDevice in its first callback", oneBlock);
    if (!manager) {
        zeroChannels(outputs, outputCount_, frameCount);
        return 0;
    }

    // Copy the captured input.
    for (int c = 0; c < inputCount_; ++c) {
        if (inputs && inputs[c])
            std::memcpy(captureBuffers_[c], inputs[c], sizeof(float) * frameCount);
        else
            std::memset(captureBuffers_[c], 0, sizeof(float) * frameCount);
    }

    // Run the block: tempo sources, the pull of every play channel, the clock.
    const double startSeconds = StaticDSP::now();
    BlockResult result = BlockResult::SkippedStopped;
    const bool failed = !DeviceCallbackState::runGuardedBlock(*manager, *this, result);
    if (failed) silenceOutputs();

    // Hand the sums to the device.
    for (int c = 0; c < outputCount_; ++c)
        if (outputs && outputs[c]) std::memcpy(outputs[c], playBuffers_[c], sizeof(float) * frameCount);

    if (result == BlockResult::Ran && !failed) {
        const float load = static_cast<float>((StaticDSP::now() - startSeconds)) * loadFactor_;
        cpuLoad_.store(load, std::memory_order_relaxed);
        manager->setCpuLoad(load);
    }
    DeviceCallbackState::setBlockInProgress(false);
    return 0;
}

void AudioDevice::pullOutputs(std::int64_t timeSamples) {
    const int blockSize = getBlockSize();
    for (int c = 0; c < outputCount_; ++c) {
        std::memset(playBuffers_[c], 0, sizeof(float) * static_cast<std::size_t>(blockSize));
        pullDeviceOutput(c, timeSamples, playBuffers_[c]);
    }
}

void AudioDevice::silenceOutputs() {
    for (int c = 0; c < outputCount_; ++c)
        std::memset(playBuffers_[c], 0, sizeof(float) * static_cast<std::size_t>(getBlockSize()));
}

int AudioDevice::pullDeviceOutput(int channel, std::int64_t timeSamples, float* buffer) {
    return pullInput(static_cast<std::uint16_t>(channel), timeSamples, buffer);
}

int AudioDevice::getOutputBuffer(std::uint16_t channelId, std::int64_t timeSamples, float** sampleOut,
                                 MidiEventList* midiOut, float** magnitudeOut, float** frequencyOut) {
    if (!isActive() || !sampleOut || channelId >= inputCount_ || !captureBuffers_) return 0;
    float* output = getSampleOutputs()[channelId];
    std::memcpy(output, captureBuffers_[channelId], sizeof(float) * static_cast<std::size_t>(getBlockSize()));
    *sampleOut = output;
    return getBlockSize();
}

}  // namespace sarnox
