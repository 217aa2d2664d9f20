// PolyphonicVoiceCloner: makes the clones of a polyphony adapter's voice 0 from one text of it.
#pragma once

#include <memory>
#include <string>

#include "engine/VoiceCloneSupport.h"

namespace sarnox {

class Gizmol;

/// Reads voice 0 once and builds as many clones of it as asked.
///
/// A group is written as a selection and that text is parsed once; every
/// clone is then built from the parsed text with fresh unique ids throughout,
/// with the links and parameter links inside it following the new ids. Any
/// other module is made anew through the factory from voice 0's type id and
/// initialised. Both go through the installed VoiceCloneSupport; without one
/// no clone is made. Parameter values and the links to voice 0 are the adapter's
/// work. Nothing built here is reachable from the processing thread.
///
/// GUI thread only.
class PolyphonicVoiceCloner {
public:
    /// Writes voice 0 and parses the text. A text that does not parse leaves
    /// the cloner unable to clone (error() says why). GUI thread; takes no lock.
    explicit PolyphonicVoiceCloner(Gizmol& voiceZero);
    ~PolyphonicVoiceCloner();

    PolyphonicVoiceCloner(const PolyphonicVoiceCloner&) = delete;
    PolyphonicVoiceCloner& operator=(const PolyphonicVoiceCloner&) = delete;

    /// One new clone, initialised; null when it cannot be built (error() says
    /// why). GUI thread; takes no lock.
    std::unique_ptr<Gizmol> makeClone();

    /// Why the last clone could not be built (empty when it could). GUI thread; takes no lock.
    const std::string& error() const { return error_; }

    /// The selection text a group voice was read from (empty for other
    /// modules). GUI thread; takes no lock.
    const std::string& sourceText() const { return text_; }

    /// The text a clone of the module would now be made from: the group
    /// written as a selection, empty for other modules. GUI thread; takes no lock.
    static std::string textOf(Gizmol& voiceZero);

private:
    Gizmol& voiceZero_;
    bool isGroup_ = false;
    std::string text_;
    std::unique_ptr<VoiceCloneSupport::ParsedVoice> parsed_;
    std::string error_;
};

}  // namespace sarnox
