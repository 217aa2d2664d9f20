// The placeholder module for unknown types.
#include "engine/UnknownGizmol.h"

#include <initializer_list>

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
    // Every count is checked before anything changes, so a single count of 257 refuses the whole
    // call and leaves the existing channels as they were.
    for (std::uint32_t count :
         {sampleIn, sampleOut, midiIn, midiOut, frequencyIn, frequencyOut, magnitudeIn, magnitudeOut}) {
        if (count > kMaxChannelsPerKind) return false;
    }
    // The counts are handed on in the order of the parameters, and the result is whatever
    // changeChannelCounts reports.
    return changeChannelCounts(ChannelCounts::inLayoutOrder(sampleIn, sampleOut, midiIn, midiOut, frequencyIn,
                                                            frequencyOut, magnitudeIn, magnitudeOut));
}

}  // namespace sarnox
