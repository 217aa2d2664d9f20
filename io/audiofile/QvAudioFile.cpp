// An audio file held whole in memory, one float array per channel, for the media pool and the modules that play it.
//
// Implementation notes: the header of a file is outside input. Sizes are
// computed in 64 bits and checked against the frame range of the markers (32
// bits) and a byte limit before anything is allocated; the channel data are
// zeroed at allocation, so frames a short file does not deliver read as
// silence and never as uninitialised memory.
#include "io/audiofile/QvAudioFile.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>

#include "engine/AlignedMemory.h"
#include "io/audiofile/SampleFormat.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {
namespace {

const std::string dashLine(79, '-');

/// Floats between the starts of two channel arrays: the frames and guard,
/// rounded up to a multiple of 4 so that every array starts 16-byte aligned.
std::int64_t channelStride(std::int64_t frames) { return (frames + QvAudioFile::guardFrames + 3) / 4 * 4; }

}  // namespace

// The loading byte limit is set from physical memory when the object is constructed.
QvAudioFile::QvAudioFile(const std::string& path) : path_(path), loadByteLimit_(defaultLoadByteLimit()) {}

QvAudioFile::~QvAudioFile() {
    close();
    freeChannels();
}

std::uint64_t QvAudioFile::defaultLoadByteLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // When either system query fails there is no limit, and every size passes the byte check.
    if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

bool QvAudioFile::addMarker(int frame) {
    // At most two markers are kept, each a distinct frame inside the file, in ascending order.
    // Adding 500 and then 100 gives [100, 500], and a third add is refused.
    if (markers_.size() >= 2) return false;
    if (frame < 0 || frame >= frameCount()) return false;
    if (std::find(markers_.begin(), markers_.end(), frame) != markers_.end()) return false;
    markers_.push_back(frame);
    std::sort(markers_.begin(), markers_.end());
    return true;
}

void QvAudioFile::removeMarker(int frame) {
    markers_.erase(std::remove(markers_.begin(), markers_.end(), frame), markers_.end());
}

bool QvAudioFile::OpenHeader() {
    close();
    SoundFileRefusal refusal = SoundFileRefusal::None;
    SF_INFO info{};
    SNDFILE* handle = openSoundFileForReading(path_, info, refusal);
    // A missing file fails quietly, with no log lines. Every other refusal is logged with its
    // reason between dash lines.
    if (refusal == SoundFileRefusal::Missing) return false;
    logLine(dashLine);
    if (!handle) {
        char reason[128] = {};
        if (refusal == SoundFileRefusal::NotRegular) {
            std::snprintf(reason, sizeof reason, "%s", tr("not a regular file").c_str());
        } else if (refusal == SoundFileRefusal::Empty) {
            std::snprintf(reason, sizeof reason, "%s", tr("no audio frames").c_str());
        } else if (refusal == SoundFileRefusal::Overstated) {
            std::snprintf(reason, sizeof reason, "%s", tr("the header claims more frames than the file holds").c_str());
        } else {
            sf_error_str(nullptr, reason, sizeof reason);
        }
        logLine("::OpenHeader() sf_open_read *" + path_ + "* failed with error : " + reason);
        return false;
    }
    readHandle_ = handle;
    info_ = info;
    // For every sample width except 32 bits, libsndfile float normalisation is switched on, so
    // integer samples read as floats in -1 to 1.
    if (bitsPerSample(info_.format) / 8 != 4) sf_command(readHandle_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

    char report[4096] = {};
    sf_command(readHandle_, SFC_GET_LOG_INFO, report, sizeof report);
    report[sizeof report - 1] = '\0';
    std::fputs(report, stdout);
    logLine(dashLine);
    return true;
}

int QvAudioFile::load() {
    // Returns 0 on success, 2 when the data would exceed memory or the byte limit, and 1 for any
    // other failure, including a cancel.
    if (!readHandle_) return 1;
    tooLarge_ = false;
    const int framesRead = readIntoRam();
    // The read handle is closed whatever the outcome, so load uses up the handle that OpenHeader
    // opened.
    closeReading();
    if (framesRead < 0) {
        freeChannels();
        return tooLarge_ ? 2 : 1;
    }
    markers_.clear();
    // The markers become the first and last frames read: 48000 frames give 0 and 47999. A single
    // frame gives only 0, because the duplicate is refused.
    addMarker(0);
    addMarker(framesRead - 1);
    return 0;
}

int QvAudioFile::readIntoRam() {
    std::fputs("Reading wav file and putting it in RAM ... ", stdout);
    std::fflush(stdout);
    if (!readHandle_) {
        logLine("");
        return -1;
    }
    if (!allocateChannels()) {
        logLine(tr("the file is too large to hold in memory"));
        tooLarge_ = true;
        return -1;
    }
    const std::int64_t frames = info_.frames;
    const int channels = info_.channels;

    std::unique_ptr<ProgressReporter> progress;
    // A progress bar is shown only for files longer than chunksWithoutProgress chunks, and the
    // user can cancel the load from it.
    if (frames / chunkFrames > chunksWithoutProgress) {
        progress = UserNotifier::current().beginProgress(tr("Media Pool loading..."), path_, static_cast<int>(frames),
                                                         true);
    }
    std::unique_ptr<float[]> scratch;
    // Mono data is read straight into its channel array. More channels need an interleaved scratch
    // buffer of one chunk.
    if (channels > 1) {
        scratch.reset(new (std::nothrow) float[static_cast<size_t>(channels) * chunkFrames]);
        if (!scratch) {
            logLine(tr("the file is too large to hold in memory"));
            tooLarge_ = true;
            return -1;
        }
    }

    // Read chunk by chunk, de-interleaving into the channel arrays
    std::int64_t position = 0;
    bool cancelled = false;
    while (position < frames) {
        const std::int64_t chunk = std::min(chunkFrames, frames - position);
        sf_seek(readHandle_, position, SEEK_SET);
        sf_count_t got;
        if (channels == 1) {
            got = sf_readf_float(readHandle_, channels_[0] + position, chunk);
        } else {
            got = sf_readf_float(readHandle_, scratch.get(), chunk);
            // A read count outside 0 to chunk is clamped before de-interleaving, so a bad count
            // cannot write past the chunk.
            got = std::clamp<sf_count_t>(got, 0, chunk);
            for (int c = 0; c < channels; ++c) {
                float* out = channels_[c] + position;
                const float* in = scratch.get() + c;
                for (sf_count_t f = 0; f < got; ++f) out[f] = in[f * channels];
            }
        }
        got = std::clamp<sf_count_t>(got, 0, chunk);
        position += got;
        if (progress && !progress->update(static_cast<int>(position), std::string())) {
            cancelled = true;
            break;
        }
        // A read of 0 frames ends the loop; frames that were never read keep the zeros from
        // allocation.
        if (got == 0) break;  // the file is shorter than its header says
    }
    // Guard frames are filled even after a short read or a cancel.
    fillGuardFrames();
    progress.reset();
    logLine("");
    return cancelled ? -1 : static_cast<int>(position);
}

bool QvAudioFile::openWrite(int sampleRate, int bits, int channels) {
    close();
    // Opening for writing drops the loaded data and the markers, and describes the new file from
    // the arguments alone.
    freeChannels();
    markers_.clear();
    info_ = SF_INFO{};
    info_.samplerate = sampleRate;
    info_.channels = channels;
    info_.format = wavFormatForBits(bits);
    if (!writer_.open(path_, info_)) return false;
    // Normalisation is on for every width except 32 bits, so floats in -1 to 1 are written at full
    // scale.
    if (bits != 32) sf_command(writer_.handle(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return true;
}

std::int64_t QvAudioFile::writeFrames(const float* interleaved, std::int64_t frames) {
    // With no write handle, or with no frames, nothing is written and 0 is returned. Otherwise the
    // count is the one libsndfile reports.
    if (!writer_.handle() || frames <= 0) return 0;
    return sf_writef_float(writer_.handle(), interleaved, frames);
}

void QvAudioFile::close() {
    closeReading();
    writer_.commit();
}

int QvAudioFile::bitWidth() const { return bitsPerSample(info_.format); }

float* QvAudioFile::channelData(int channel) {
    return (channels_ && channel >= 0 && channel < allocatedChannels_) ? channels_[channel] : nullptr;
}

const float* QvAudioFile::channelData(int channel) const {
    return (channels_ && channel >= 0 && channel < allocatedChannels_) ? channels_[channel] : nullptr;
}

bool QvAudioFile::allocateChannels() {
    freeChannels();
    const std::int64_t frames = info_.frames;
    const int channels = info_.channels;
    // Markers and progress count frames in 32 bits: the whole array must index in them.
    if (channels <= 0 || frames <= 0 || frames > INT_MAX - guardFrames - 3) return false;
    // If frames plus guardFrames make 13, the stride rounds up to 16 floats, which keeps each
    // array 16-byte aligned.
    const std::uint64_t stride = static_cast<std::uint64_t>(channelStride(frames));
    const std::uint64_t floats = stride * static_cast<std::uint64_t>(channels);
    // The division check catches a product that wrapped in 64 bits. The limit is compared in
    // floats so the multiplication is not repeated.
    if (floats / static_cast<std::uint64_t>(channels) != stride) return false;
    if (floats > loadByteLimit_ / sizeof(float)) return false;
    channels_ = allocAligned2D(static_cast<std::size_t>(channels), static_cast<std::size_t>(stride));
    if (!channels_) return false;
    allocatedChannels_ = channels;
    return true;
}

void QvAudioFile::freeChannels() {
    freeAligned2D(channels_);
    channels_ = nullptr;
    allocatedChannels_ = 0;
}

void QvAudioFile::fillGuardFrames() {
    const std::int64_t frames = info_.frames;
    for (int c = 0; c < allocatedChannels_; ++c) {
        float* data = channels_[c];
        // Guard frames repeat the file from its start, modulo the frame count: with 3 frames the
        // guard reads x0, x1, x2, x0 and so on.
        for (std::int64_t g = 0; g < guardFrames; ++g) data[frames + g] = data[(frames + g) % frames];
    }
}

void QvAudioFile::closeReading() {
    if (!readHandle_) return;
    sf_close(readHandle_);
    readHandle_ = nullptr;
}

}  // namespace sarnox
