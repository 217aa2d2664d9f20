// The placeholder module for unknown types.
#include "engine/UnknownGizmol.h"

namespace sarnox {

UnknownGizmol::UnknownGizmol(const std::string& originalType) : originalType_(originalType) {
    setType("com.sarnox.UnknownGizmol");
    namePrefix_ = originalType;
    ParameterSource::setName(originalType);
    setActive(false);
    guiKind_ = GuiKind::None;
    capabilities_ = 0;
}

bool UnknownGizmol::setChannelCounts(std::uint32_t sampleIn, std::uint32_t sampleOut, std::uint32_t midiIn,
                                     std::uint32_t midiOut, std::uint32_t frequencyIn, std::uint32_t frequencyOut,
                                     std::uint32_t magnitudeIn, std::uint32_t magnitudeOut) {
    ChannelCounts counts;
    counts.sampleIn = sampleIn;
    counts.sampleOut = sampleOut;
    counts.midiIn = midiIn;
    counts.midiOut = midiOut;
    counts.frequencyIn = frequencyIn;
    counts.frequencyOut = frequencyOut;
    counts.magnitudeIn = magnitudeIn;
    counts.magnitudeOut = magnitudeOut;
    return changeChannelCounts(counts);
}

}  // namespace sarnox
