// Which outputs of a loaded layout the offline sink plays, and linking them into it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace sarnox {
class GizmolGroup;
}

namespace sarnox::bench {

class OfflineSink;

/// One choice of outputs for the sink: a module of the root group and the
/// sample output channel ids that go to each side.
struct SinkPull {
    std::string module;     ///< the module's unique id (as in the file) or its name
    int leftChannel = -1;   ///< output channel id for the left side; -1: the module's first sample output
    int rightChannel = -1;  ///< for the right side; -1: its second sample output, or the left one when it has one
};

/// Reads "MODULE", "MODULE:CHANNEL" (one output on both sides) or
/// "MODULE:LEFT:RIGHT": channel ids 0 to 65535, read from the end, so a name
/// may hold colons before them. False for an empty module or a channel id out
/// of range. Any thread.
bool parseSinkPull(const std::string& text, SinkPull& out);

/// Links the chosen outputs into the sink's inputs with the group's links; the
/// sink must be a child of the root group already. A pull's module is first
/// looked up as a unique id (through idRemap, the ids the layout reader
/// changed), then as a name: every module of the root group with that name
/// takes part. Without pulls, every module of the root group named "Output" or
/// "Output <anything>" plays its first sample output left and its second (or
/// its first again) right, as the reference layout is meant to be played.
/// False with a message in error, and nothing linked, when a module matches
/// nothing, a channel is no sample output, or nothing is chosen (a refused
/// link, which those checks rule out, also answers false).
/// GUI thread; takes the engine lock.
bool connectSink(GizmolGroup& root, OfflineSink& sink, const std::vector<SinkPull>& pulls,
                 const std::map<std::string, std::string>& idRemap, std::string& error);

/// The modules inside the group at any depth that process: the modules of
/// nested groups count, the groups themselves and the offline sink do not.
/// GUI thread; takes no lock.
std::size_t countProcessingModules(const GizmolGroup& group);

}  // namespace sarnox::bench
