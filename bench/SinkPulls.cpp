// Choosing the outputs the offline sink plays and linking them into it.
#include "SinkPulls.h"

#include <charconv>

#include "OfflineSink.h"
#include "ReferenceLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/PolyphonicGizmol.h"

namespace sarnox::bench {

namespace {

// False when nothing follows the colon, e.g. "Osc:", so a trailing colon stays part of the name.
bool isDigits(const std::string& text, std::size_t from) {
    if (from >= text.size()) return false;
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

/// The id of the n-th sample output of the module, or -1.
int sampleOutput(const Gizmol& module, int n) { return module.findChannel(ChannelType::Samples, n, false, 0); }

// Looks the channel id up among the output channels; an unknown id, including -1, answers false.
bool isSampleOutput(const Gizmol& module, int channelId) {
    for (const ChannelInfo& channel : module.getOutputChannels())
        if (channel.channelId == channelId) return channel.type == ChannelType::Samples;
    return false;
}

// Matches "Output" itself or any name starting with "Output " (space included), so "Outputs" does
// not match.
bool isOutputName(const std::string& name) {
    const std::string prefix = kOutputName;
    return name == prefix || name.compare(0, prefix.size() + 1, prefix + " ") == 0;
}

}  // namespace

// "Mix:A:3:4" gives module "Mix:A" with left 3 and right 4. "Mix:1:2:3" gives module "Mix:1" with
// 2 and 3, since only two ids are taken. "Osc:5" gives 5 on both sides. "Osc:x" is all module
// name, and ":3" leaves an empty module, which is false. On false, out is left untouched.
bool parseSinkPull(const std::string& text, SinkPull& out) {
    // Up to two channel ids at the end; a last part that is not all digits belongs to the name.
    std::string rest = text;
    std::vector<int> channels;
    while (channels.size() < 2) {
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string::npos || !isDigits(rest, colon + 1)) break;
        unsigned value = 0;
        const auto result = std::from_chars(rest.data() + colon + 1, rest.data() + rest.size(), value);
        // Values past 65535 answer false, and so do values too large for unsigned, which
        // from_chars reports as an error.
        if (result.ec != std::errc() || value > 65535) return false;
        // Ids are read from the end, so each one is put in front to keep them in left-to-right
        // order.
        channels.insert(channels.begin(), static_cast<int>(value));
        rest.erase(colon);
    }
    if (rest.empty()) return false;
    SinkPull pull;
    pull.module = rest;
    if (!channels.empty()) {
        pull.leftChannel = channels.front();
        pull.rightChannel = channels.back();
    }
    out = pull;
    return true;
}

// Every module and channel is resolved and checked into choices before any link is made.
bool connectSink(GizmolGroup& root, OfflineSink& sink, const std::vector<SinkPull>& pulls,
                 const std::map<std::string, std::string>& idRemap, std::string& error) {
    struct Choice {
        Gizmol* module;
        int left;
        int right;
    };
    std::vector<Choice> choices;

    // Which modules, and which of their outputs.
    auto choose = [&](Gizmol& module, int left, int right) -> bool {
        // Defaults: a module with a single sample output, e.g. id 0, plays it on both sides (left
        // = right = 0).
        if (left < 0) left = sampleOutput(module, 0);
        if (right < 0) right = sampleOutput(module, 1) >= 0 ? sampleOutput(module, 1) : left;
        for (int channel : {left, right}) {
            if (!isSampleOutput(module, channel)) {
                error = "\"" + module.getName() + "\" (" + module.getId() + ") has no sample output " +
                        (channel < 0 ? std::string("at all") : std::to_string(channel));
                return false;
            }
        }
        choices.push_back(Choice{&module, left, right});
        return true;
    };
    // Without pulls, modules are chosen by name and the pulls loop below does nothing.
    if (pulls.empty()) {
        for (const std::string& id : root.getChildIds()) {
            Gizmol* module = root.getChild(id);
            if (module != &sink && isOutputName(module->getName()) && !choose(*module, -1, -1)) return false;
        }
        if (choices.empty()) {
            error = "The layout's root group holds no module named \"" + std::string(kOutputName) +
                    "\" or \"" + kOutputName + " <n>\": choose the outputs to play with --pull";
            return false;
        }
    }
    for (const SinkPull& pull : pulls) {
        auto remapped = idRemap.find(pull.module);
        // The id from the file is translated through idRemap when the reader changed it; when no
        // module has that id, or the id is the sink's, every module whose name equals the text is
        // taken instead.
        Gizmol* byId = root.getChild(remapped == idRemap.end() ? pull.module : remapped->second);
        std::vector<Gizmol*> matches;
        if (byId && byId != &sink) {
            matches.push_back(byId);
        } else {
            for (const std::string& id : root.getChildIds()) {
                Gizmol* module = root.getChild(id);
                if (module != &sink && module->getName() == pull.module) matches.push_back(module);
            }
        }
        if (matches.empty()) {
            error = "The layout's root group holds no module with the id or name \"" + pull.module + "\"";
            return false;
        }
        for (Gizmol* module : matches)
            if (!choose(*module, pull.leftChannel, pull.rightChannel)) return false;
    }

    // The links, as the patchbay would make them to a device's inputs.
    for (const Choice& choice : choices) {
        const LinkDescription left(choice.module->getId(), static_cast<std::uint16_t>(choice.left), sink.getId(),
                                   static_cast<std::uint16_t>(OfflineSink::Side::Left));
        const LinkDescription right(choice.module->getId(), static_cast<std::uint16_t>(choice.right), sink.getId(),
                                    static_cast<std::uint16_t>(OfflineSink::Side::Right));
        // A module chosen twice is linked once.
        for (const LinkDescription& link : {left, right}) {
            if (!root.hasLink(link) && !root.addLink(link)) {
                error = "The group refused the link from \"" + choice.module->getName() + "\" output " +
                        std::to_string(link.producerChannel) + " to the sink";
                return false;
            }
        }
    }
    return true;
}

// Recurses into nested groups and counts only their contents: the grouped reference layout with N
// voices gives 4 per group plus 2 shared, so 4N + 2.
std::size_t countProcessingModules(const GizmolGroup& group) {
    std::size_t count = 0;
    for (const std::string& id : group.getChildIds()) {
        const Gizmol* module = group.getChild(id);
        if (const auto* nested = dynamic_cast<const GizmolGroup*>(module)) {
            count += countProcessingModules(*nested);
        } else if (const auto* adapter = dynamic_cast<const PolyphonicGizmol*>(module)) {
            // A polyphony adapter: the modules of every voice.
            for (const Gizmol* voice : adapter->getVoices()) {
                if (const auto* group = dynamic_cast<const GizmolGroup*>(voice)) count += countProcessingModules(*group);
                else ++count;
            }
        } else if (!dynamic_cast<const OfflineSink*>(module)) {
            ++count;
        }
    }
    return count;
}

}  // namespace sarnox::bench
