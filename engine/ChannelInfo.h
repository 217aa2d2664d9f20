// The description of one input or output channel of a module.
#pragma once

#include <cstdint>
#include <string>

namespace sarnox {

/// The stream kind of a channel. Layouts write these numbers.
enum class ChannelType : std::int32_t {
    Samples = 0,
    Midi = 1,
    Magnitudes = 2,
    Frequencies = 3,
};

/// One channel of one side (inputs or outputs) of a module.
///
/// The channel id is the running number of the channel on its side, counted
/// from 0 over the sample channels, then the MIDI, the frequency and the
/// magnitude channels; it is the channel's position in the module's list. The
/// index counts within the kind from 0, and the number in the default names is
/// that index plus one ("Sample Input Channel 1", "SampleIn1").
struct ChannelInfo {
    std::uint16_t channelId = 0;
    ChannelType type = ChannelType::Samples;
    std::uint16_t index = 0;
    std::string longName;
    std::string shortName;
    /// Links into this channel; kept for input channels only (outputs keep 0).
    std::int32_t linkCount = 0;

    /// Member-wise copy of another record.
    void copy(const ChannelInfo& other) { *this = other; }
};

}  // namespace sarnox
