// The placeholder for a module whose type no factory offers, kept so nothing is lost on save.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Gizmol.h"

namespace sarnox {

/// Stands for a module of a type the program does not know. It keeps the
/// type string of the layout and the channel counts the layout gave, so the
/// module, its links and its data are written back unchanged; it is inactive,
/// so a pull of its outputs answers 0 and the links that touch it carry nothing.
class UnknownGizmol : public Gizmol {
public:
    /// A placeholder for the layout's type string: type id
    /// "com.sarnox.UnknownGizmol", name prefix and name the type string,
    /// inactive, GUI kind None, no capabilities. GUI thread; takes the engine lock.
    explicit UnknownGizmol(const std::string& originalType);

    /// The type string the module had in the layout. GUI thread; takes no lock.
    const std::string& getOriginalType() const { return originalType_; }

    /// Most channels of one kind on one side.
    static constexpr std::uint32_t kMaxChannelsPerKind = 256;

    /// Stores the channel counts read from the layout and builds the channels.
    /// False, and nothing changes, when a count passes kMaxChannelsPerKind;
    /// false when the buffers cannot be had. GUI thread; takes the engine lock.
    virtual bool setChannelCounts(std::uint32_t sampleIn, std::uint32_t sampleOut, std::uint32_t midiIn,
                                  std::uint32_t midiOut, std::uint32_t frequencyIn, std::uint32_t frequencyOut,
                                  std::uint32_t magnitudeIn, std::uint32_t magnitudeOut);

    /// Nothing to set up: true, nothing allocated. GUI thread; takes no lock.
    bool init() override { return true; }

    /// The module never runs (it is inactive): the processing calls do nothing.
    /// Processing thread only; does not allocate.
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

private:
    std::string originalType_;
};

}  // namespace sarnox
