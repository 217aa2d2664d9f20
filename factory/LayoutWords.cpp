// The words layout files use for processing modes, channel kinds and control kinds, both ways.
#include "factory/LayoutWords.h"

namespace sarnox {

// Process breaks out to the final return, which also answers "process" for a value outside the
// three enumerators.
const char* processingModeWord(ProcessingMode mode) {
    switch (mode) {
        case ProcessingMode::Mute:
            return "mute";
        case ProcessingMode::Passthrough:
            return "passthrough";
        case ProcessingMode::Process:
            break;
    }
    return "process";
}

// Comparisons are exact and case-sensitive: "Mute" or " mute" give empty.
std::optional<ProcessingMode> parseProcessingModeWord(const std::string& word) {
    if (word == "process") return ProcessingMode::Process;
    if (word == "mute") return ProcessingMode::Mute;
    if (word == "passthrough") return ProcessingMode::Passthrough;
    return std::nullopt;
}

// The fallback makes an unknown word read the same as "process".
ProcessingMode processingModeFromWord(const std::string& word) {
    return parseProcessingModeWord(word).value_or(ProcessingMode::Process);
}

const char* channelTypeWord(ChannelType type) {
    switch (type) {
        case ChannelType::Samples:
            return "samples";
        case ChannelType::Midi:
            return "midi";
        case ChannelType::Magnitudes:
            return "magnitudes";
        case ChannelType::Frequencies:
            return "frequencies";
    }
    // Reached only by a value outside the four enumerators, which is written as "magnitudes".
    return "magnitudes";
}

// "magnitudes" has no test of its own: it reaches the fallback, as does any unknown or differently
// cased word, so all of them give Magnitudes.
ChannelType channelTypeFromWord(const std::string& word) {
    if (word == "samples") return ChannelType::Samples;
    if (word == "midi") return ChannelType::Midi;
    if (word == "frequencies") return ChannelType::Frequencies;
    return ChannelType::Magnitudes;
}

const char* widgetWord(ParameterWidget widget) {
    switch (widget) {
        case ParameterWidget::NoGui:
            return "nogui";
        case ParameterWidget::Slider:
            return "slider";
        case ParameterWidget::Checkbox:
            return "checkbox";
        case ParameterWidget::Choice:
            return "choice";
        // Any other value gives null, so a caller writing the word must handle a null pointer.
        default:
            return nullptr;
    }
}

// Exact, case-sensitive match: "Slider" gives empty.
std::optional<ParameterWidget> widgetFromWord(const std::string& word) {
    if (word == "nogui") return ParameterWidget::NoGui;
    if (word == "slider") return ParameterWidget::Slider;
    if (word == "checkbox") return ParameterWidget::Checkbox;
    if (word == "choice") return ParameterWidget::Choice;
    return std::nullopt;
}

}  // namespace sarnox
