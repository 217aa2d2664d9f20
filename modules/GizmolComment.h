// The comment: a note on the patchbay, one text parameter, no channels, nothing processed.
#pragma once

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.Comment": no channels of any kind and no capabilities (so no
/// processing-mode parameter among its linkable ones); its one parameter,
/// "Comment: ", holds the note's text and is saved with the layout.
class GizmolComment : public Gizmol {
public:
    enum ParameterId { CommentParameter = 0 };

    /// Type id, name prefix, capability flags 0, the parameter "Comment: ".
    /// GUI thread; takes the engine lock.
    GizmolComment();

    /// Allocates the empty channel set. GUI thread; takes the engine lock.
    bool init() override;

    /// A comment reacts to no parameter change, not even the base's.
    /// Any thread; lock-free.
    void parameterChanged(int) override {}

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
};

}  // namespace sarnox
