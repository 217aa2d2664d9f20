// The words layout files use for processing modes, channel kinds and control kinds, both ways.
#pragma once

#include <optional>
#include <string>

#include "engine/ChannelInfo.h"
#include "engine/Gizmol.h"
#include "engine/Parameter.h"

namespace sarnox {

/// "process", "mute" or "passthrough".
const char* processingModeWord(ProcessingMode mode);
/// The mode of those three words; Process for any other text (as readers take it).
ProcessingMode processingModeFromWord(const std::string& word);
/// The mode of those three words; empty for any other text.
std::optional<ProcessingMode> parseProcessingModeWord(const std::string& word);

/// "samples", "midi", "magnitudes" or "frequencies".
const char* channelTypeWord(ChannelType type);
/// The kind of "samples", "midi" or "frequencies"; Magnitudes for any other text.
ChannelType channelTypeFromWord(const std::string& word);

/// "nogui", "slider", "checkbox" or "choice" for the control kinds 0 to 3;
/// null for every other kind.
const char* widgetWord(ParameterWidget widget);
/// The control kind of those four words; empty for any other text.
std::optional<ParameterWidget> widgetFromWord(const std::string& word);

}  // namespace sarnox
