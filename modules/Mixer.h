// The eight-channel mixer: ramped volumes, constant-power pans, mute, solo and a master volume.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "engine/Gizmol.h"
#include "modules/MixerKernel.h"

namespace sarnox {

/// "com.sarnox.Mixer": sums eight mono inputs into a stereo pair (output 0
/// left, output 1 right). Channel n (1 to 8) has the parameters "Pan Channel
/// n", "Mute Channel n", "Solo Channel n" and "Volume Channel n" at ids 4(n−1)
/// to 4(n−1)+3; "Master Volume" is id 32. Every gain change ramps linearly
/// over one block; a new mixer fades in over its first block. Solo is
/// exclusive: turning one on turns the others off. Should several be on at
/// once (a layout that holds them so), only the lowest soloed channel is heard.
///
/// The block reads parameter caches that parameter changes refresh (atomics,
/// so any thread may change a parameter while a block runs); the cosines and
/// sines of the pans are computed when a pan changes, never per sample.
class Mixer : public Gizmol {
public:
    static constexpr int channelCount = MixerKernel::channelCount;
    static constexpr int masterVolumeId = 32;
    static constexpr int parameterCount = 33;
    /// Offsets of a channel's parameters from 4(n−1).
    enum ChannelParameter { PanOffset = 0, MuteOffset = 1, SoloOffset = 2, VolumeOffset = 3 };

    /// Type id, name prefix, GUI kind Own, 8 sample inputs, 2 outputs, the 33
    /// parameters. GUI thread; takes the engine lock.
    Mixer();

    /// Allocates the channels, zeroes every gain and increment, fills the caches.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Refreshes the cache entry of the parameter (all of them for -1) and, for
    /// a pan, that channel's cosine and sine. A solo turned on turns every
    /// other solo off (through the setters, each announced), whether the
    /// change came from an editor or from a link.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Pans: "Left" at 0, "Center" at π/4, "Right" at π/2, else "%f"; volumes:
    /// the decibel text; mute and solo: empty. GUI thread; takes no lock.
    std::string getValueText(const Parameter& parameter) const override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The id of a channel's parameter (channel 0 to 7). Any thread; lock-free.
    static int parameterId(int channel, ChannelParameter which) { return 4 * channel + which; }
    /// The ramps: current gains, increments and master. Processing thread only; does not allocate.
    const MixerKernel& getKernel() const { return kernel_; }

private:
    void refreshCache(int id);
    void clearOtherSolos(int soloedChannel);

    std::array<std::atomic<float>, parameterCount> floatCache_{};
    std::array<std::atomic<int>, parameterCount> intCache_{};
    std::array<std::atomic<float>, channelCount> panCosine_{};
    std::array<std::atomic<float>, channelCount> panSine_{};
    MixerKernel kernel_;
    MixerKernel::Settings settings_;  // filled at the start of each block
};

}  // namespace sarnox
