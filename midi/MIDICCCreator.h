// The controller creator: makes control changes from a controller-number signal and a value signal.
#pragma once

#include <array>
#include <cstdint>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.MIDICCCreator": sample inputs "CC Number [0,127]" and "CC
/// Normalized Value [0,1]", one MIDI output, no editor, no parameters.
///
/// At each sample the controller c (input 0, rounded half to even) gets the
/// value v = input 1 * 127 (truncated, held to 0 to 127); when v differs from
/// the last value sent for c, a control change (status 0xB0, channel 1) goes
/// out at that sample. At most about one message per millisecond of audio
/// goes out per block (messagesPerBlock); a change over the limit goes out at
/// the first later sample that allows it. A controller number outside 0 to
/// 127 (or not a number) sends nothing.
class MIDICCCreator : public Gizmol {
public:
    /// Type id, name prefix, channels. GUI thread; takes no lock.
    MIDICCCreator();

    /// Allocates and names the channels, every controller's last value 0, the
    /// per-block limit from the sample rate and block size.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Makes the block's control changes into MIDI output 0.
    /// Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// ceil(1000 / (sample rate / block size)), at least 1. Any thread; lock-free.
    static int messageLimit(int sampleRateHz, int blockSizeSamples);

    /// The limit taken at init. Any thread; lock-free.
    int messagesPerBlock() const { return limit_; }

private:
    std::array<std::int8_t, 128> lastSent_{};  // per controller; processing thread
    int blockSize_ = 0;
    int limit_ = 1;
};

}  // namespace sarnox
