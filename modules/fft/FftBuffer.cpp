// The spectral buffer: the store, the parameters and the per-block capture and playback step.
//
// Implementation notes: a slot holds one block of frames, so the store is
// sized in blocks (the seconds of "Buffer Size" times sample rate / block
// size), not in frames; the same length then lasts the same time whatever the
// FFT size, overlap and block size are.
#include "modules/fft/FftBuffer.h"

#include <cmath>
#include <cstring>

#include "engine/AlignedMemory.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/fft/FftParameters.h"
#include "platform/Translation.h"

namespace sarnox {

// Mode is a three-way choice stored as a float from 0 to 2 with step 1; Buffer Size starts at the
// full five seconds.
SpectralBuffer::SpectralBuffer(SpectralStream stream, const char* typeId, const char* namePrefix) : stream_(stream) {
    setType(typeId);
    namePrefix_ = namePrefix;
    channelCounts_ = spectralChannelCounts(stream, 1, 1);
    guiKind_ = GuiKind::Generic;
    auto mode = std::make_unique<Parameter>(this, ModeParameter, tr("Mode"), 0.0f, ParameterWidget::Choice, true, "", 0,
                                            0.0f, 2.0f, 1.0f, ParameterCurve::Linear);
    mode->setChoices({tr("Passthrough"), tr("Capture"), tr("Playback")});
    addParameter(std::move(mode));
    addParameter(std::make_unique<Parameter>(this, BufferSizeParameter, tr("Buffer Size"), maxSeconds,
                                             ParameterWidget::Slider, true, "s", 3, 0.0f, maxSeconds, 0.1f,
                                             ParameterCurve::Linear));
}

SpectralBuffer::~SpectralBuffer() { freeAligned(store_); }

bool SpectralBuffer::init() {
    if (!allocateChannels()) return false;
    frameLength_ = getFrameLength();
    framesPerBlock_ = getFramesPerBlock();
    // Floats per slot: with frame length 514 (F = 1024) and two frames per block, 1028.
    const std::size_t slotFloats = static_cast<std::size_t>(frameLength_) * static_cast<std::size_t>(framesPerBlock_);
    // A block size of 0 or less is taken as 1 to keep the division finite.
    const int blockSize = getBlockSize() > 0 ? getBlockSize() : 1;
    // Slots for five seconds, rounded up: 44100 * 5 / 512 = 430.7 gives 431.
    const double wanted = std::ceil(static_cast<double>(StaticDSP::sampleRate) * maxSeconds / blockSize);
    // Integer division: 16777216 / 1028 = 16320 slots fit; a zero slot size gives 0, which is
    // raised to 1 below.
    const double fits = slotFloats > 0 ? static_cast<double>(maxStoreFloats / slotFloats) : 0.0;
    capacity_ = static_cast<int>(wanted < fits ? wanted : fits);
    if (capacity_ < 1) capacity_ = 1;
    // init may run again; the old store goes before the new one is made.
    freeAligned(store_);
    store_ = allocAlignedFloats(slotFloats * static_cast<std::size_t>(capacity_));
    if (!store_) return false;
    position_ = 0;
    // modeCount matches no mode, so the first block resets the position to slot 0.
    previousMode_ = modeCount;
    parameterChanged(-1);
    return true;
}

void SpectralBuffer::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == ModeParameter)
        mode_.store(SpectralParameters::choiceIndex(getParameter(ModeParameter), modeCount), std::memory_order_relaxed);
    if (id == -1 || id == BufferSizeParameter) {
        float seconds = maxSeconds;
        if (Parameter* parameter = getParameter(BufferSizeParameter)) parameter->getFloat(seconds);
        const int blockSize = getBlockSize() > 0 ? getBlockSize() : 1;
        // Example: 2 s at 44100 Hz and block 512 is 172.3 blocks, rounded to 172; at or above the
        // capacity the length is the capacity, and 0, a negative value or NaN give 0.
        const double blocks = static_cast<double>(seconds) * StaticDSP::sampleRate / blockSize;
        int length = 0;
        if (blocks >= capacity_)
            length = capacity_;
        else if (blocks > 0.0)
            length = static_cast<int>(std::nearbyint(blocks));
        length_.store(length, std::memory_order_relaxed);
    }
}

float* SpectralBuffer::slot(int frame, int position) const {
    // Slots follow one another block by block: slot index times frames per block plus frame, all
    // times the frame length.
    const std::size_t index = static_cast<std::size_t>(position) * static_cast<std::size_t>(framesPerBlock_) +
                              static_cast<std::size_t>(frame);
    return store_ + index * static_cast<std::size_t>(frameLength_);
}

void SpectralBuffer::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    if (stream_ == SpectralStream::Magnitudes) step(inputs[0], outputs[0], frameLength);
}

void SpectralBuffer::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    if (stream_ == SpectralStream::Frequencies) step(inputs[0], outputs[0], frameLength);
}

void SpectralBuffer::step(float** inputs, float** outputs, int frameLength) {
    if (!store_) return;
    const int mode = mode_.load(std::memory_order_relaxed);
    const int length = length_.load(std::memory_order_relaxed);
    // A length of 0 resets the position every block, so capture and playback keep using slot 0.
    if (mode != previousMode_ || position_ >= length || position_ >= capacity_) position_ = 0;

    // The smaller of the current and the init-time frame count and frame length bound the copies,
    // so a block never runs past a slot.
    const int frames = getFramesPerBlock() < framesPerBlock_ ? getFramesPerBlock() : framesPerBlock_;
    const std::size_t bytes =
        sizeof(float) * static_cast<std::size_t>(frameLength < frameLength_ ? frameLength : frameLength_);
    for (int f = 0; f < frames; ++f) {
        switch (mode) {
            case Passthrough:
                std::memcpy(outputs[f], inputs[f], bytes);
                break;
            case Capture:
                std::memcpy(slot(f, position_), inputs[f], bytes);
                std::memcpy(outputs[f], inputs[f], bytes);
                break;
            // Playback, and any other mode value, reads the slot.
            default:
                std::memcpy(outputs[f], slot(f, position_), bytes);
                break;
        }
    }
    previousMode_ = mode;
    // Passthrough holds the position where it is; the next mode change resets it anyway.
    if (mode != Passthrough) ++position_;
}

}  // namespace sarnox
